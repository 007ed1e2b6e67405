/*
 * Shows one alert from a resource module and returns the button that ended it. The resource record
 * is parsed, its three texts are filled with the caller's parameters as UTF-8, and the resulting
 * view goes to an AlertState, whose Run returns once a button has been recorded.
 */
#include "AlertState.hpp"
#include "AlertText.hpp"
#include "Registry.hpp"

#include <RS/RS.hpp>
#include <RS/ResourceRecords.hpp>

namespace DG {

namespace {

std::optional<RS::AlertTemplate> LoadAlert(GSResModule module, Int16 alertId) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (!RSGetResource(module, RS::AlertType, alertId, ResourceLanguage, &data, &size))
        return std::nullopt;
    return RS::ParseAlertResource(data, size);
}

} // namespace

AlertResponse Alert(GSResModule resModule, Int16 alertId, const GS::UniString& p1, const GS::UniString& p2,
                    const GS::UniString& p3, const GS::UniString& p4) {
    const std::optional<RS::AlertTemplate> alert = LoadAlert(resModule, alertId);
    // A resource that is absent and one that does not parse end up here alike. The caller still
    // gets a valid answer, button 1, although no alert was shown.
    if (!alert) {
        detail::Registry::Get().TellListener([alertId](Driver::Listener& l) { l.AlertMissing(alertId); });
        return AlertButton1;
    }
    const std::array<std::string, 4> parameters = {p1.ToUtf8(), p2.ToUtf8(), p3.ToUtf8(), p4.ToUtf8()};
    Driver::AlertView view;
    view.id = alertId;
    view.title = detail::FillParameters(alert->title, parameters);
    view.mainText = detail::FillParameters(alert->mainText, parameters);
    view.detailText = detail::FillParameters(alert->detailText, parameters);
    view.buttons = {alert->button1, alert->button2, alert->button3};
    view.parameters.assign(parameters.begin(), parameters.end());
    detail::AlertState state(std::move(view), detail::AlertTypeOf(alert->reserved));
    return state.Run();
}

} // namespace DG
