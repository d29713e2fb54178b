; The per-user installer: no administrator rights, the program in the
; user's own programs folder, a Start-menu entry, an uninstaller known to
; the system's list of programs. Its marker file beside the executable makes
; the copy an installed one, which keeps its settings in %APPDATA%\Vantiro;
; uninstalling leaves those settings, as removing the Linux package leaves a
; user's ~/.config/vantiro.
;
; makensis -DVERSION=2.21 -DSOURCE=<portable folder> -DOUTFILE=<setup.exe>
;          -DREMOVALS=<file of Delete and RMDir lines for the folder's files> vantiro.nsi

; A 64-bit installer for the 64-bit program: it runs where the program does,
; and under a wine without its 32-bit half.
Target amd64-unicode
!include "MUI2.nsh"

!define NAME "Vantiro"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantiro"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vantiro"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Vantiro developers"

!define MUI_ICON "${SOURCE}\vantiro.ico"
!define MUI_UNICON "${SOURCE}\vantiro.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vantiro.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Vantiro"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  ; The marker: this copy is an installed one.
  FileOpen $0 "$INSTDIR\installed-copy.txt" w
  FileWrite $0 "Installed by the Vantiro setup: settings are kept in %APPDATA%\Vantiro.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Vantiro.lnk" "$INSTDIR\vantiro.exe" "" "$INSTDIR\vantiro.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantiro.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Vantiro.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; What the setup put there, by name: a folder chosen for the program may
  ; hold other things, which stay.
  !include "${REMOVALS}"
  Delete "$INSTDIR\installed-copy.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
