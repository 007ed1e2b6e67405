// The bench host's library: everything the script language, the CLI and the tests build on.
#pragma once

#include <Bench/ChangeSummary.hpp>
#include <Bench/Checks.hpp>
#include <Bench/Error.hpp>
#include <Bench/Events.hpp>
#include <Bench/Faults.hpp>
#include <Bench/Host.hpp>
#include <Bench/HostCode.hpp>
#include <Bench/Module.hpp>
#include <Bench/Operation.hpp>
#include <Bench/ProcessState.hpp>
#include <Bench/Project.hpp>
#include <Bench/ProjectFile.hpp>
#include <Bench/Transcript.hpp>
