// The zoom steps live with the plot views that apply them; the tool bar's
// users keep including them from here.
#pragma once

#include "views/ZoomType.h"
