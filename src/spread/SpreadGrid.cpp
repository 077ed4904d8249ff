#include "SpreadGrid.h"
