#pragma once
#include "model/record.h"
