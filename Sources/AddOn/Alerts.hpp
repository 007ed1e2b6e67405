// The alerts through which the add-on tells the user of a failure, and the host results that lead to them.
// Each call is modal: it returns when the user has closed the box. Texts are resources of the module.
#pragma once

#include <GSRoot/Definitions.hpp>

namespace AlertIds {
constexpr GSResID NoLastUsedCombination = 31013;
constexpr GSResID UnexpectedAddOnError = 31014;
constexpr GSResID NoNameEntered = 31015;
constexpr GSResID NameInUse = 31016;
constexpr GSResID CreateFailed = 31017;
constexpr GSResID NothingSelected = 31018;
constexpr GSResID SelectionOutOfRange = 31019;
constexpr GSResID NotReserved = 31020;
constexpr GSResID StoreFailed = 31021;
constexpr GSResID NotAllListed = 31022;
} // namespace AlertIds

// An alert whose texts take no parameter.
void ShowAlert(GSResID alertId);

// An alert whose "%s" shows the host code as a signed decimal number (nothing when it cannot be written).
void ShowAlertWithCode(GSResID alertId, GSErrCode code);

// An alert whose first "%s" shows `first` and whose second shows `second` (nothing for one that cannot be
// written).
void ShowAlertWithNumbers(GSResID alertId, Int32 first, Int32 second);

// The last word of a command that failed in a way the add-on did not foresee. Never throws: it is what the
// add-on's outer boundaries fall back on.
void ShowUnexpectedErrorAlert() noexcept;

// What the user learns of a store's result. Returns whether it succeeded.
bool ReportStoreResult(GSErrCode result);

// What the user learns of a create's result. Returns whether it succeeded.
bool ReportCreateResult(GSErrCode result);
