// The version texts of the version page: the model data's own versions, the
// job-command and constraint data versions and the driver version, each with
// the built-in text that stays when its file does not give one.
#pragma once

#include <common/modeldata/vpd_reader.h>

#include <platform/types.h>

struct VersionTexts {
  char16_t szBasic[32] = u"6";     // "Ver_Basic"
  char16_t szUISetup[32] = u"6";   // "Ver_UISetup"
  char16_t szLocalize[32] = u"6";  // "Ver_Localize"
  char16_t szCommand[32] = u"6";   // "Ver_Command", from the job-command template file
  char16_t szCst[32] = u"5";       // "Ver_Cst", from the constraint file's header
  char16_t szDriver[32] = u"1.2.6";  // "Ver_driver", from the driver family's common model data
};

// The process-wide texts.
VersionTexts& version_texts();

// "Ver_Basic", "Ver_UISetup" and "Ver_Localize" from the "Version" section of
// the model data file. Keys are compared ignoring ASCII case; a matching item
// replaces the text with at most 31 of its characters (an empty text empties
// it).
void ReadModelVersionTexts(const VpdReader& reader, VersionTexts& texts);
// "Ver_Command" from the job-command template file beside module.
void ReadCommandVersionText(HMODULE module, VersionTexts& texts);
// "Ver_driver" from "drvcommon.VPD" beside module.
void ReadDriverVersionText(HMODULE module, VersionTexts& texts);
