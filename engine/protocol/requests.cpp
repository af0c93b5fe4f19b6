// Compiles the layout assertions of every request block, whoever uses it.
#include "engine/protocol/requests.h"
