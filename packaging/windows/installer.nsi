; The Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\Pravela, a Start-menu shortcut carrying the application's
; AppUserModelID, the per-user registration of the pravela scheme exactly as README.md in this
; folder gives it, and an uninstaller that takes all of it away again.
;
; makensis gets these from the build (cmake/PravelaInstaller.cmake):
;   VERSION      0.3.3              IDENTIFIER  br.com.pravela.desktop
;   PROGRAM      the executable     LOADER      WebView2Loader.dll
;   ICON         icons/icon.ico     OUTFILE     the installer to write
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define NAME "Pravela"
!define EXE "pravela-desktop.exe"
!define SCHEME "pravela"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; The web view's runtime registers its version here, per machine or per user.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${NAME}"
VIAddVersionKey /LANG=0 "FileDescription" "Instalador do ${NAME}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Pravela"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

; Sets $0 to the runtime's version, or to "" when no runtime is installed ("0.0.0.0" is what an
; uninstalled runtime leaves behind).
!macro FindWebView2Runtime
  SetRegView 32
  ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT}" "pv"
  SetRegView 64
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
!macroend

; The shortcut's System.AppUserModel.ID, so that Windows attributes the program's notifications
; and taskbar button to the application. NSIS has no command for it: IShellLinkW loads the
; shortcut, IPropertyStore sets the property, IPersistFile saves it back.
!define CLSID_ShellLink "{00021401-0000-0000-C000-000000000046}"
!define IID_IShellLinkW "{000214F9-0000-0000-C000-000000000046}"
!define IID_IPersistFile "{0000010B-0000-0000-C000-000000000046}"
!define IID_IPropertyStore "{886D8EEB-8CF2-4446-8D02-CDBA1DBDCF99}"
!define PKEY_AppUserModel_ID "{9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}"
Function SetShortcutAppId
  System::Call "ole32::CoCreateInstance(g '${CLSID_ShellLink}', p 0, i 1, g '${IID_IShellLinkW}', *p .r1) i .r0"
  ${If} $0 <> 0
    DetailPrint "O atalho ficou sem a identidade do aplicativo (0x$0)."
    Return
  ${EndIf}
  System::Call "$1->0(g '${IID_IPersistFile}', *p .r2) i .r0"  ; QueryInterface
  ${If} $0 = 0
    System::Call "$2->5(w '${SHORTCUT}', i 2) i .r0"  ; IPersistFile::Load, STGM_READWRITE
    ${If} $0 = 0
      System::Call "$1->0(g '${IID_IPropertyStore}', *p .r3) i .r0"
      ${If} $0 = 0
        ; PROPERTYKEY {fmtid, pid 5}; PROPVARIANT {VT_LPWSTR (31), the identifier}
        ; (an identifier is a host name and ".desktop": at most 261 characters)
        System::Call "*(g '${PKEY_AppUserModel_ID}', i 5) p .r4"
        System::Call "*(&w300 '${IDENTIFIER}') p .r6"
        System::Call "*(&i2 31, &i2 0, &i2 0, &i2 0, p r6) p .r5"
        System::Call "$3->6(p r4, p r5) i .r0"  ; IPropertyStore::SetValue
        ${If} $0 = 0
          System::Call "$3->7() i .r0"  ; IPropertyStore::Commit
        ${EndIf}
        ${If} $0 = 0
          System::Call "$2->6(p 0, i 1) i .r0"  ; IPersistFile::Save to the file it loaded
        ${EndIf}
        System::Free $4
        System::Free $5
        System::Free $6
        System::Call "$3->2()"
      ${EndIf}
    ${EndIf}
    System::Call "$2->2()"
  ${EndIf}
  System::Call "$1->2()"
  ${If} $0 <> 0
    DetailPrint "O atalho ficou sem a identidade do aplicativo (0x$0)."
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext current
  SetRegView 64
  !insertmacro FindWebView2Runtime
  ${If} $0 == ""
    MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION \
      "O ${NAME} precisa do WebView2 Runtime, que não foi encontrado neste computador.$\r$\n$\r$\nSem ele, o ${NAME} não abre. Instale o WebView2 Runtime (https://go.microsoft.com/fwlink/p/?LinkId=2124703) e abra o ${NAME} de novo.$\r$\n$\r$\nContinuar a instalação assim mesmo?" \
      /SD IDCANCEL IDOK +2
    Abort  ; exit status 2; a silent install stops here too, with nothing installed
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAM}"
  File "/oname=WebView2Loader.dll" "${LOADER}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  Call SetShortcutAppId

  ; The scheme, as README.md in packaging/windows documents it.
  WriteRegStr HKCU "Software\Classes\${SCHEME}" "" "URL:${SCHEME} protocol"
  WriteRegStr HKCU "Software\Classes\${SCHEME}" "URL Protocol" ""
  WriteRegStr HKCU "Software\Classes\${SCHEME}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "Software\Classes\${SCHEME}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'

  ; The entry of the system's list of installed programs, per user.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetShellVarContext current
  SetRegView 64
FunctionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "Software\Classes\${SCHEME}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The program's "Iniciar com o sistema" writes this value; it must not outlive the program.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "${IDENTIFIER}"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
SectionEnd
