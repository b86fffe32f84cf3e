#pragma once
// What every operation works with: the Ui, the error handler, the memory variables, the
// stand-in for Windows, the table engine and the workstation's settings.
#include "../dbf/work_areas.h"
#include "../os/system.h"
#include "../runtime/config.h"
#include "../runtime/error_handler.h"
#include "../runtime/mem_vars.h"
#include "../runtime/network_error.h"
#include "../runtime/ui.h"

struct Context {
    rt::Ui& ui;
    rt::ErrorHandler& errors;
    rt::MemVars& vars;
    rt::NetworkError& netErr;
    os::System& os;
    dbf::WorkAreas& db;
    rt::Config& config;
};
