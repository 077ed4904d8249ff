#include "Builders.h"
