// Every family of message codes, for the places that pass more than one.
#pragma once

#include "model/BattleCodes.h"
#include "model/LanCodes.h"
#include "model/NetCodes.h"
#include "model/RefusalCodes.h"
#include "model/ScreenCodes.h"
