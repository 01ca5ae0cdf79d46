#include "branching/ArcBranchingRecords.h"
