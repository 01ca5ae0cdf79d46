#include "cost/Polynomial.h"
