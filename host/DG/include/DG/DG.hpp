// The host's dialog toolkit: everything a module's windows use.
#pragma once

#include <DG/Alert.hpp>
#include <DG/Dialog.hpp>
#include <DG/Events.hpp>
#include <DG/Item.hpp>
#include <DG/ListBox.hpp>
#include <DG/Observers.hpp>
#include <DG/Palette.hpp>
#include <DG/Panel.hpp>
