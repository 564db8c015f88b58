// The document reaches a control: below it in rank, but not a library it links.
#include "ui/common/prompts.h"
#include "ui/controls/led.h"
