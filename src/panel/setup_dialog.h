#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/app_dir.h"
#include "settings/settings_record.h"

class QCheckBox;
class QComboBox;

namespace vantiro {

// The "Communication Setup" dialog. It works on a copy of the stored
// settings and of the port in use and touches nothing else; whoever shows it
// takes the outcome from Settings() and PortInUse() once it has closed.
//
// Its controls go by object names that say what they are ("portBox",
// "baudBox", "dataBitsBox", "parityBox", "stopBitsBox", "keySoundBox",
// "okButton", "cancelButton", "defaultButton").
class SetupDialog : public QDialog {
    Q_OBJECT

public:
    // portDir holds the "COMn" entries that the port list names and its menu
    // changes: the session's folder, which a demo keeps apart from the user's.
    SetupDialog(const SettingsRecord& stored, uint32_t port, QWidget* parent = nullptr,
                std::string portDir = AppDir());

    // The record as the dialog leaves it. Unusable values are put right when
    // it opens, and those corrections stand whatever closes it; OK adds the
    // user's choices.
    const SettingsRecord& Settings() const { return settings; }
    // The port to use from now on: the one in use (1 if that was out of
    // range), or the one chosen if the dialog was closed by OK.
    uint32_t PortInUse() const { return portInUse; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts unusable values right, then shows the settings.
    void ShowSettings();
    void onDefaultClicked();
    void onOkClicked();
    void onStopBitsChanged();
    // The port list's menu: the shown port's network address, set or cleared.
    void onPortMenuRequested(const QPoint& at);

    SettingsRecord settings;
    uint32_t portInUse;
    std::string portDir;

    QComboBox* portBox;
    QComboBox* baudBox;
    QComboBox* dataBitsBox;
    QComboBox* parityBox;
    QComboBox* stopBitsBox;
    QCheckBox* keySoundBox;
};

}  // namespace vantiro
