// Every control of the class library, for programs and the form loader that use
// them all; each family has its own header and room.
#pragma once

#include "forms/button.h"
#include "forms/control.h"
#include "forms/list_box.h"
#include "forms/mask_edit.h"
#include "forms/memo.h"
#include "forms/static_controls.h"
