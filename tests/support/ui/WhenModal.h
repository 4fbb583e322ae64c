#pragma once
// Answers a modal dialog that a test is about to open: Answer runs with the
// first modal widget other than Outer, from a timer of the dialog's own
// event loop. Call before the code that runs the dialog. A dialog the
// answer leaves open is a failure and is rejected.
#include <functional>

class QWidget;

void WhenModal(std::function<void(QWidget*)> Answer, QWidget* Outer = nullptr, int TimeoutMs = 5000);
