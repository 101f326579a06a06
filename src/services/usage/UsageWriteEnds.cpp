#include "services/usage/UsageWriteEnds.h"
