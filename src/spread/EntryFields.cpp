#include "EntryFields.h"
