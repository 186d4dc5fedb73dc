#pragma once
// Pointer, keyboard, focus and text-input events raised by the stage.

#include "platform/display/FocusEvent.h"
#include "platform/display/KeyboardEvent.h"
#include "platform/display/MouseEvent.h"
#include "platform/display/TextEvent.h"
