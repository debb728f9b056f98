// Compiles the device header on its own with the firmware's options.
#include "Velmor.h"
