// What the server tests serve: the real module, named as the command line names it with --apx.
#pragma once

#include <Server/PageServer.hpp>

inline Server::ServeOptions TestServeOptions() {
    Server::ServeOptions options;
    options.module = QMR_MODULE_PATH;
    options.moduleGiven = true;
    return options;
}
