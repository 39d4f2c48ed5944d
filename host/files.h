#pragma once
#include "host/dos_path.h"
#include "host/input_file.h"
#include "host/report_file.h"
