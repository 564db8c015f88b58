// The codec, built without the user interface, reaches the frame.
#include "ui/session/codec/session_blob.h"
#include "ui/frame/main_frame.h"
