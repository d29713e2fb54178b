#pragma once

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "link/device_link.h"
#include "panel/lcd_row.h"
#include "panel/picture_box.h"
#include "panel/rows_display.h"
#include "settings/settings_record.h"

namespace vantiro {
class SetupDialog;

// The main window: a borderless picture of the instrument's face with its
// display mirrored and its keys and title-bar buttons working.
class MainWindow : public QWidget {
public:
    explicit MainWindow(CommDevice& device, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Members the settings, the link and the buttons share.
    RowsDisplay rowsDisplay;
    SettingsRecord savedSettings;
    std::string appDir;
    DeviceLink link;

    void LoadConfig();
    void SaveConfig();

    // Controls, named as on the panel.
    PictureBox* Image;
    std::array<PictureBox*, 16> keyImages;  // Image0 .. Image15
    QToolButton* SpeedButton1;              // Close
    QToolButton* SpeedButton2;              // Config
    QToolButton* SpeedButton3;              // English
    QToolButton* SpeedButton4;              // Chinese
    QToolButton* SpeedButton5;              // Set 9600Bps
    QLabel* Label1;                         // version
    QWidget* Panel1;
    LcdRow* Label_1;
    LcdRow* Label_2;
    LcdRow* Label_3;
    QTimer Timer0;
    QTimer Timer1;
    std::array<QImage, 32> ImageList;  // 2k pressed, 2k+1 released
    QImage keyBitmap;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void ImageMouseDown(int x, int y);
    void ImageMouseMove(int x, int y);
    void ImageMouseUp();
    void KeyMouseDown(int k);  // Image0MouseDown .. Image15MouseDown
    void KeyMouseUp(int k);    // Image0MouseUp .. Image15MouseUp
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();

    // Dragging state.
    int32_t dragging = 0;  // 505 while a drag is under way
    int32_t dragX = 0, dragY = 0;

    // The key click: the system's default message sound, which plays on its
    // own without holding up the press.
    std::function<void()> MessageBeep = [] { QApplication::beep(); };

    // Set while the setup dialog is open (the Config button's modal wait).
    SetupDialog* Setup = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void DrawKey(int k, int image);

    bool shown_ = false;
};

// The key binding: control k's command code character and its place.
struct KeySpec {
    int left, top;
    char code;
};
extern const std::array<KeySpec, 16> kKeys;

}  // namespace vantiro
