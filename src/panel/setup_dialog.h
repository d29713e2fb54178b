#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

#include "settings/settings_record.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vantiro {

// The "Communication Setup" dialog. It has no settings of its own: it edits
// the main window's copies directly, shown modally by the Config button, and
// frees itself once closed, so each showing is a fresh dialog.
class SetupDialog : public QDialog {
    Q_OBJECT

public:
    SetupDialog(SettingsRecord& savedSettings, LineSettings& activeSettings,
                const int32_t& portOpen, std::function<void()> closePort,
                QWidget* parent = nullptr);

    // Puts unusable stored values right, then shows the settings.
    void FormShow();
    // "&Default": the factory line values, keeping port and key sound.
    void BitBtn1Click();
    // "&Cancel": takes nothing over.
    void BitBtn2Click();
    // "&OK": takes every control over.
    void BitBtn3Click();
    // The line always runs with two stop bits, so "1 Bit" never stays chosen.
    void ComboBox4Change();
    void FormClose();

    QFrame* Panel1;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QComboBox* ComboBox1;  // port
    QComboBox* ComboBox2;  // baud
    QComboBox* ComboBox3;  // parity
    QComboBox* ComboBox4;  // stop bits
    QComboBox* ComboBox5;  // data bits
    QCheckBox* CheckBox1;  // key sound
    QPushButton* BitBtn1;  // "&Default"
    QPushButton* BitBtn2;  // "&Cancel"
    QPushButton* BitBtn3;  // "&OK"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CentreOnScreen();

    SettingsRecord& savedSettings;
    LineSettings& activeSettings;
    const int32_t& portOpen;
    std::function<void()> closePort;
};

}  // namespace vantiro
