// What the Quillmere add-on's user sees after every step, as the add-on's design says, against what the bench
// shows: the palette's rows, its selection, whether it is shown and its menu mark; the modal dialogs as they
// open, stay open after a refused command and close after a done one; the alert for every refused command
// (the store's 31020 and 31021, the create's 31016 and 31017, 31018 and 31015 for nothing picked or typed);
// and nothing written by a dialog the user cancelled.
//
// The check keeps a model of the add-on's state (the palette, its copy of the catalogue, the last-used
// combination, the dialogs open) and moves it with every step from what the step did: the events the host
// sent, the palette messages, the menu commands, the user's actions, and the results of the host calls the
// add-on made. It holds for sessions in which the host works as it says (the random sessions).
#pragma once

#include "sessions/Session.hpp"

#include <memory>

namespace Validate {

std::unique_ptr<StepCheck> MakeQuillmereView();

} // namespace Validate
