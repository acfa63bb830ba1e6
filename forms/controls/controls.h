// Every control of the class library, for programs and the form loader that use
// them all; each family has its own header and room.
#pragma once

#include "forms/controls/button.h"
#include "forms/controls/control.h"
#include "forms/controls/list_box.h"
#include "forms/controls/mask_edit.h"
#include "forms/controls/memo.h"
#include "forms/controls/static_controls.h"
