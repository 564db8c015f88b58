// The document uses only the shared helpers below it.
#include "ui/common/prompts.h"
