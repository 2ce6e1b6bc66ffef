// Steps the tests of the whole main window share: the time they allow the
// slow steps, the small recording they generate, and a window's actions and
// page buttons found and pressed as a user does.
#pragma once

#include "support/SyntheticRecording.h"

#include <QVariant>

class MainWindow;
class QAction;

namespace WindowSteps {

constexpr int kLong = 60000; // ms; sanitizer builds import and detect slowly

// A short recording of `channels` channels with two units of fifteen spikes each.
SyntheticRecording::Options smallRecording(int channels);

// The window's action of that object name, or null.
QAction *action(const MainWindow &w, const char *name);

// A channel-model cell's raw value.
QVariant cell(int row, int column);

// Clicks the page button of `page`, which must be enabled.
void clickPage(const MainWindow &w, int page);

} // namespace WindowSteps
