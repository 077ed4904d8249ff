#include "SavedInputs.h"
