// Every request block of the engine.
#pragma once

#include "engine/protocol/connection_requests.h"
#include "engine/protocol/field_requests.h"
#include "engine/protocol/group_requests.h"
#include "engine/protocol/level_requests.h"
#include "engine/protocol/lookup_requests.h"
#include "engine/protocol/record_requests.h"
#include "engine/protocol/resource_requests.h"
#include "engine/protocol/security_requests.h"
#include "engine/protocol/server_requests.h"
#include "engine/protocol/set_requests.h"
#include "engine/protocol/virezudu_requests.h"
