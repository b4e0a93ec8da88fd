#pragma once
#include "platform/terminal/terminal.h"
