#pragma once
// The failure route moved below every layer; windows not yet switched to
// its new name still find it here.
#include "failures/FailureRoute.h"
