/*
 * Tests whether a public DEVMODE's flagged fields hold plausible values, and whether a private
 * record has the current header and a matching checksum. Nothing is changed, and null gives FALSE.
 */
#include <cpsui/ptprov/host_record_checks.h>

BOOL CheckPublicDevMode(const DEVMODEW* dm) {
  if (!dm) return FALSE;
  const DWORD fields = dm->dmFields;
  // A field whose bit is not set in dmFields is not judged, whatever it holds.
  auto named = [&](DWORD bit) { return (fields & bit) != 0; };
  // Negative values from -4 to -1 are the named qualities and positive ones are dots per inch; 0
  // and anything below -4 fail.
  const SHORT quality = dm->dmPrintQuality;
  const bool ok =
      (!named(DM_ORIENTATION) || dm->dmOrientation == 1 || dm->dmOrientation == 2) &&
      (!named(DM_COPIES) || dm->dmCopies > 0) && (!named(DM_PAPERLENGTH) || dm->dmPaperLength > 0) &&
      (!named(DM_PAPERWIDTH) || dm->dmPaperWidth > 0) && (!named(DM_SCALE) || dm->dmScale > 0) &&
      (!named(DM_PRINTQUALITY) || (quality >= -4 && quality <= -1) || quality > 0) &&
      (!named(DM_COLOR) || dm->dmColor == 1 || dm->dmColor == 2) &&
      (!named(DM_DUPLEX) || (dm->dmDuplex >= 1 && dm->dmDuplex <= 3)) &&
      (!named(DM_YRESOLUTION) || dm->dmYResolution > 0) &&
      (!named(DM_TTOPTION) || (dm->dmTTOption >= 1 && dm->dmTTOption <= 4)) &&
      (!named(DM_COLLATE) || dm->dmCollate == 0 || dm->dmCollate == 1) &&
      (!named(DM_NUP) || dm->dmNup == 1 || dm->dmNup == 2);
  return ok ? TRUE : FALSE;
}

BOOL IsOEMDevChecksumOK(const OEMDEV* record) {
  return record && CalcOEMDevChecksum(record) == record->dwChecksum.get() ? TRUE : FALSE;
}

BOOL IsOEMDevHeaderAndChecksumOK(const OEMDEV* record) {
  // The checksum comes last, so it is calculated only for a record whose sizes, signature and
  // version match.
  return record && record->dwSize.get() == kOemDevSize && record->dwSignature.get() == kOemDevSignature &&
                 record->dwVersion.get() == kOemDevVersion && record->dwPrivateSize.get() == kOemDevSize &&
                 IsOEMDevChecksumOK(record)
             ? TRUE
             : FALSE;
}
