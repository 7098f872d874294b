; The Windows installer of QV-Delay TX, built on Linux with makensis
; (scripts/release.sh passes VERSION, STAGE: the unpacked Windows release
; folder, and OUTFILE). A 64-bit installer (64-bit Windows runs 32-bit hosts
; too): one component per format and architecture, the folders hosts scan,
; an uninstaller in Add/Remove Programs, /S for a silent installation.
;   setup.exe /S                      every component, the default folders
;   setup.exe /S /VST2DIR=D:\VST      the 64-bit VST 2.4 plug-in there
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define PRODUCT "QV-Delay TX"
!define VENDOR "Quarvel"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QV-Delay TX"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${VENDOR}\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

Var Vst2Dir   ; where the 64-bit VST 2.4 plug-in goes (VST 2.4 has no standard folder)
Var Pf32      ; Program Files (x86) and its Common Files: where 32-bit hosts look
Var Cf32

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "Guide, presets and uninstaller"
!define MUI_DIRECTORYPAGE_TEXT_TOP "The user guide, the starter presets, the licence and the uninstaller go into this folder. The VST3 and CLAP plug-ins always go into the Common Files folders hosts scan."
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "VST 2.4 plug-in folder"
!define MUI_PAGE_HEADER_SUBTEXT "VST 2.4 has no standard folder: choose the one your host scans."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The 64-bit VST 2.4 plug-in (QV-DelayTX.dll) goes into this folder; the 32-bit one into the same folder name under Program Files (x86)."
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Dir
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipVst2Page
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A 64-bit installer's $PROGRAMFILES32 and $COMMONFILES32 are not reliably the
; (x86) folders, so they are read from where Windows keeps them.
!macro Find32BitFolders
  ReadRegStr $Pf32 HKLM "Software\Microsoft\Windows\CurrentVersion" "ProgramFilesDir (x86)"
  ReadRegStr $Cf32 HKLM "Software\Microsoft\Windows\CurrentVersion" "CommonFilesDir (x86)"
  ${If} $Pf32 == ""
    StrCpy $Pf32 "$PROGRAMFILES32"
  ${EndIf}
  ${If} $Cf32 == ""
    StrCpy $Cf32 "$Pf32\Common Files"
  ${EndIf}
!macroend
Function Find32BitFolders
  !insertmacro Find32BitFolders
FunctionEnd
Function un.Find32BitFolders
  !insertmacro Find32BitFolders
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "This installer is for 64-bit Windows. On 32-bit Windows, copy the 32-bit plug-ins from the zip archive."
    Abort
  ${EndIf}
  SetRegView 64
  Call Find32BitFolders
  StrCpy $Vst2Dir "$PROGRAMFILES64\VSTPlugins"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/VST2DIR=" $1
  ${IfNot} ${Errors}
    StrCpy $Vst2Dir $1
  ${EndIf}
FunctionEnd

Section "-Guide, presets, licence and uninstaller" SecCore
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY.md"
  File "${STAGE}\INSTALL.txt"
  SetOutPath "$INSTDIR\guide"
  File /r "${STAGE}\guide\*.*"
  SetOutPath "$INSTDIR\presets"
  File /r "${STAGE}\presets\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "${VENDOR}"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "VST3, 64-bit" SecVst3x64
  SetOutPath "$COMMONFILES64\VST3\QV-DelayTX.vst3\Contents\x86_64-win"
  File "${STAGE}\VST3\QV-DelayTX.vst3\Contents\x86_64-win\QV-DelayTX.vst3"
  SetOutPath "$COMMONFILES64\VST3\QV-DelayTX.vst3\Contents\Resources"
  File /r "${STAGE}\VST3\QV-DelayTX.vst3\Contents\Resources\*.*"
  WriteRegDWORD HKLM "${UNINSTKEY}" "Vst3x64" 1
SectionEnd

Section "VST3, 32-bit" SecVst3x86
  SetOutPath "$Cf32\VST3\QV-DelayTX.vst3\Contents\x86-win"
  File "${STAGE}\VST3\QV-DelayTX.vst3\Contents\x86-win\QV-DelayTX.vst3"
  SetOutPath "$Cf32\VST3\QV-DelayTX.vst3\Contents\Resources"
  File /r "${STAGE}\VST3\QV-DelayTX.vst3\Contents\Resources\*.*"
  WriteRegDWORD HKLM "${UNINSTKEY}" "Vst3x86" 1
SectionEnd

Section "CLAP, 64-bit" SecClapx64
  SetOutPath "$COMMONFILES64\CLAP"
  File "${STAGE}\x64\QV-DelayTX.clap"
  WriteRegDWORD HKLM "${UNINSTKEY}" "Clapx64" 1
SectionEnd

Section "CLAP, 32-bit" SecClapx86
  SetOutPath "$Cf32\CLAP"
  File "${STAGE}\x86\QV-DelayTX.clap"
  WriteRegDWORD HKLM "${UNINSTKEY}" "Clapx86" 1
SectionEnd

Section "VST 2.4, 64-bit" SecVst2x64
  SetOutPath "$Vst2Dir"
  File "${STAGE}\x64\QV-DelayTX.dll"
  WriteRegStr HKLM "${UNINSTKEY}" "Vst2x64Dir" "$Vst2Dir"
SectionEnd

Section "VST 2.4, 32-bit" SecVst2x86
  ; The 32-bit twin of the chosen folder: same name under Program Files (x86)
  ; when the chosen folder is under Program Files, else an "x86" folder in it.
  StrLen $1 "$PROGRAMFILES64"
  StrCpy $2 "$Vst2Dir" $1
  ${If} $2 == "$PROGRAMFILES64"
    StrCpy $3 "$Vst2Dir" "" $1
    StrCpy $0 "$Pf32$3"
  ${Else}
    StrCpy $0 "$Vst2Dir\x86"
  ${EndIf}
  SetOutPath "$0"
  File "${STAGE}\x86\QV-DelayTX.dll"
  WriteRegStr HKLM "${UNINSTKEY}" "Vst2x86Dir" "$0"
SectionEnd

Section "-Size"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTKEY}" "EstimatedSize" "$0"
SectionEnd

Function SkipVst2Page
  ${IfNot} ${SectionIsSelected} ${SecVst2x64}
  ${AndIfNot} ${SectionIsSelected} ${SecVst2x86}
    Abort
  ${EndIf}
FunctionEnd

LangString DESC_Vst3x64 ${LANG_ENGLISH} "The VST3 plug-in for 64-bit hosts, in Common Files\VST3."
LangString DESC_Vst3x86 ${LANG_ENGLISH} "The VST3 plug-in for 32-bit hosts, in Common Files (x86)\VST3."
LangString DESC_Clapx64 ${LANG_ENGLISH} "The CLAP plug-in for 64-bit hosts, in Common Files\CLAP."
LangString DESC_Clapx86 ${LANG_ENGLISH} "The CLAP plug-in for 32-bit hosts, in Common Files (x86)\CLAP."
LangString DESC_Vst2x64 ${LANG_ENGLISH} "The VST 2.4 plug-in for 64-bit hosts, in a folder you choose."
LangString DESC_Vst2x86 ${LANG_ENGLISH} "The VST 2.4 plug-in for 32-bit hosts."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3x64} $(DESC_Vst3x64)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3x86} $(DESC_Vst3x86)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClapx64} $(DESC_Clapx64)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClapx86} $(DESC_Clapx86)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2x64} $(DESC_Vst2x64)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2x86} $(DESC_Vst2x86)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Removes what the sections above wrote, file by file; a folder goes only
; when it is empty afterwards (RMDir without /r), so nothing of anyone else's does.
!macro RemoveVst3 COMMON ARCH
  Delete "${COMMON}\VST3\QV-DelayTX.vst3\Contents\${ARCH}\QV-DelayTX.vst3"
  RMDir "${COMMON}\VST3\QV-DelayTX.vst3\Contents\${ARCH}"
  ${IfNot} ${FileExists} "${COMMON}\VST3\QV-DelayTX.vst3\Contents\x86_64-win\*.*"
  ${AndIfNot} ${FileExists} "${COMMON}\VST3\QV-DelayTX.vst3\Contents\x86-win\*.*"
    Delete "${COMMON}\VST3\QV-DelayTX.vst3\Contents\Resources\moduleinfo.json"
    RMDir /r "${COMMON}\VST3\QV-DelayTX.vst3\Contents\Resources\Presets\Quarvel\QV-Delay TX"
    RMDir "${COMMON}\VST3\QV-DelayTX.vst3\Contents\Resources\Presets\Quarvel"
    RMDir "${COMMON}\VST3\QV-DelayTX.vst3\Contents\Resources\Presets"
    RMDir "${COMMON}\VST3\QV-DelayTX.vst3\Contents\Resources"
    RMDir "${COMMON}\VST3\QV-DelayTX.vst3\Contents"
    RMDir "${COMMON}\VST3\QV-DelayTX.vst3"
    RMDir "${COMMON}\VST3"
  ${EndIf}
!macroend

Section "Uninstall"
  SetRegView 64
  Call un.Find32BitFolders
  ReadRegDWORD $0 HKLM "${UNINSTKEY}" "Vst3x64"
  ${If} $0 == 1
    !insertmacro RemoveVst3 "$COMMONFILES64" "x86_64-win"
  ${EndIf}
  ReadRegDWORD $0 HKLM "${UNINSTKEY}" "Vst3x86"
  ${If} $0 == 1
    !insertmacro RemoveVst3 "$Cf32" "x86-win"
  ${EndIf}
  ReadRegDWORD $0 HKLM "${UNINSTKEY}" "Clapx64"
  ${If} $0 == 1
    Delete "$COMMONFILES64\CLAP\QV-DelayTX.clap"
    RMDir "$COMMONFILES64\CLAP"
  ${EndIf}
  ReadRegDWORD $0 HKLM "${UNINSTKEY}" "Clapx86"
  ${If} $0 == 1
    Delete "$Cf32\CLAP\QV-DelayTX.clap"
    RMDir "$Cf32\CLAP"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTKEY}" "Vst2x64Dir"
  ${If} $0 != ""
    Delete "$0\QV-DelayTX.dll"
    RMDir "$0"
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTKEY}" "Vst2x86Dir"
  ${If} $0 != ""
    Delete "$0\QV-DelayTX.dll"
    RMDir "$0"
  ${EndIf}
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY.md"
  Delete "$INSTDIR\INSTALL.txt"
  RMDir /r "$INSTDIR\guide"
  RMDir /r "$INSTDIR\presets"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\${VENDOR}"
  DeleteRegKey HKLM "${UNINSTKEY}"
SectionEnd
