#include "pricing/PricerState.h"
