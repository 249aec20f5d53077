// The entry rules of the job: its identity and name, how it is kept or
// output, notification, and the user's login (user authentication, the
// middle-server answers, account track); and the language item.
#include "entry_rule_rows.h"

#include <algorithm>

namespace entry_rules {

void Rules::user_authentication() const {
  bool a = auth_disabled();
  const bool i = interim_server();
  if (!a && i && model_flag(&ModelInfo::fsInterimAuthenticSetting) == 0) a = true;
  if (model_flag(&ModelInfo::fsUserAuthentication_M) == 1 && !a) {
    const BYTE type = c.registry_credentials ? c.user_auth.byUserType : dm().byUserType;
    if (type == 1) {
      item("RecipientUser");
      if (!i && has_storage()) items({"RecipientUserName", "RecipientPassword"});
      if (selected("DevUserAuthentication", "DevUserAuthentic_Engin")) item("UserAuthSVType_None");
      else if (selected("DevUserAuthentication", "DevUserAuthentic_GeneralSV")) items({"UserAuthSVType_Numb", "ServerSetting"});
      else if (i) middle_server_answers();
    } else {
      items({"PublicUser", "PublicUserPassword", "UserAuthSVType_None"});
    }
    return;
  }
  const BYTE method = dm().nOutputMethod;
  if (method != 3 && method != 9 && method != 10) item("UserAuthenticationOFF");
}

void Rules::middle_server_answers() const {
  const InterimUIRecord& r = c.answers;
  items({"Interim_SelectType_Flex", "Interim_ControlCount"});
  if (c.job) {
    c.job->wInterimIndex = 0;
    c.job->wInterimSkipped = 0;
  }
  const int count = std::min<int>(r.nCount.get(), int(kMiddleServerMaxItems));
  for (int index = 0; index < count; ++index) {
    const InterimAnswer& answer = r.answers[index];
    if (answer.byKind == 5) {
      if (c.job) c.job->wInterimSkipped = uint16_t(c.job->wInterimSkipped.get() + 1);
    } else {
      items({"Interim_ControlID", "Interim_ControlType"});
      switch (answer.byKind) {
        case 1: case 9: case 10: item("Interim_String"); break;
        case 2: item("Interim_Numeric"); break;
        case 3: item("Interim_Toggle"); break;
        case 6: item("Interim_Select"); break;
        case 4:
          switch (answer.value[0]) {  // the date layout
            case 1: items({"Interim_Year", "Interim_Month", "Interim_Day", "Interim_Hour", "Interim_Minute"}); break;
            case 2: items({"Interim_Year", "Interim_Month", "Interim_Day"}); break;
            case 3: items({"Interim_Hour", "Interim_Minute"}); break;
            case 4:
              items({"Interim_Year", "Interim_Month", "Interim_Day", "Interim_Hour", "Interim_Minute",
                     "Interim_TimeZoneHour", "Interim_TimeZoneMinute"});
              break;
            default: break;
          }
          break;
        default: break;
      }
    }
    if (c.job) c.job->wInterimIndex = uint16_t(c.job->wInterimIndex.get() + 1);
  }
  item("Interim_ScreenID");
}

void Rules::account_track() const {
  if (selected("DevAccountTrack", "DevAccountTrack_Dis") || !has_storage()) return;
  if (auth_disabled() || dm().byUserType == 1) items({"DepartmentName", "DepartmentPassword"});
}

void Rules::output_method() const {
  switch (dm().nOutputMethod) {
    case 0: item("NormalPrint"); break;
    case 3: items({"SecurePrint", "SecurePrintId", "SecPassword"}); break;
    case 7: item("SaveBox"); break;
    case 8: item("SaveBoxAndPrint"); break;
    case 9: item("WaitMode"); break;
    case 10: item("ProofAndPrint"); break;
    case 11: item("TouchAndPrint"); break;
    default: break;
  }
}

namespace {

const EntryRow kEntryRules[] = {
    {"NonUI1", RULE({ r.items({"StartJob", "Comment", "UserName", "ZQCOE", "DriverJobId_XPS", "StringCodeSet", "DateStamp"}); })},
    {"NonUI2", RULE({
       r.items({"OsType64bit", "DrvVersion"});
       r.item(LanguageItem(r.c.model ? r.c.model->nCountry : 0));
     })},
    {"JobName", RULE({ r.item(r.dm().byJobNameMode == 1 ? "JobNameCustom" : "JobNameAuto"); })},
    {"ZqDriver", RULE({ if (!r.v1()) r.item("ZqDriver"); })},
    {"JobRetention", RULE({
       switch (r.dm().nOutputMethod) {
         case 0: r.item("NormalPrint"); break;
         case 1: r.item("StoreJob"); break;
         case 2: r.item("PrintHold"); break;
         case 3:
           r.item("SecurePrint");
           if (r.c.devoption.HardSecurityMode.get() == 0) r.item("SecurePrint2");
           break;
         case 4: r.item("ProofPrint"); break;
         case 5: r.item("SaveBox"); break;
         case 6: r.item("SaveBoxAndPrint"); break;
         default: break;
       }
     })},
    {"OutputMethod", RULE({ r.output_method(); })},
    {"BoxHold", RULE({ if (r.dm().nOutputMethod == 7 || r.dm().nOutputMethod == 8) r.items({"BoxNum", "BoxFileName"}); })},
    {"HostName", RULE({ r.item(e); })},
    {"AccessNumber", RULE({ r.item(e); })},
    {"EmailNotify", RULE({ r.on_off(r.dm().byEmailNotify, "EmailNotifyOFF", "EmailNotifyON"); })},
    {"UserAuthentication", RULE({ r.user_authentication(); })},
    {"AccountTrack", RULE({ r.account_track(); })},
};

}  // namespace

std::span<const EntryRow> job_entry_rules() { return kEntryRules; }

}  // namespace entry_rules

std::string_view LanguageItem(int32_t language) {
  switch (language) {
    case 0x404: return "DrvLanguageChinese_tw";
    case 0x409: return "DrvLanguageEnglishUSA";
    case 0x804: return "DrvLanguageChinese";
    case 0x809: return "DrvLanguageEnglishUK";
    default: break;
  }
  struct Row {
    int id;
    std::string_view item;
  };
  static constexpr Row kPrimary[] = {
      {1, "DrvLanguageArabic"},     {2, "DrvLanguageBulgarian"},  {3, "DrvLanguageCatalan"},
      {5, "DrvLanguageCzech"},      {6, "DrvLanguageDanish"},     {7, "DrvLanguageGerman"},
      {8, "DrvLanguageGreek"},      {9, "DrvLanguageUSA"},        {10, "DrvLanguageSpanish"},
      {11, "DrvLanguageFinnish"},   {12, "DrvLanguageFrench"},    {13, "DrvLanguageHebrew"},
      {14, "DrvLanguageHungarian"}, {15, "DrvLanguageIcelandic"}, {16, "DrvLanguageItalian"},
      {17, "DrvLanguageJapanese"},  {18, "DrvLanguageKorean"},    {19, "DrvLanguageDutch"},
      {20, "DrvLanguageNorwegian"}, {21, "DrvLanguagePolish"},    {22, "DrvLanguagePortuguese"},
      {24, "DrvLanguageRomanian"},  {25, "DrvLanguageRussian"},   {26, "DrvLanguageCroatian"},
      {27, "DrvLanguageSlovak"},    {29, "DrvLanguageSwedish"},   {30, "DrvLanguageThai"},
      {31, "DrvLanguageTurkish"},   {32, "DrvLanguageUrdu"},      {33, "DrvLanguageIndonesian"},
      {34, "DrvLanguageUkrainian"}, {35, "DrvLanguageBelarusian"}, {36, "DrvLanguageSlovenian"},
      {37, "DrvLanguageEstonian"},  {38, "DrvLanguageLatvian"},   {39, "DrvLanguageLithuanian"},
      {41, "DrvLanguagePersian"},   {42, "DrvLanguageVietnamese"}, {54, "DrvLanguageAfrikaans"},
      {57, "DrvLanguageHindi"},     {58, "DrvLanguageMaltese"},   {62, "DrvLanguageMalay"},
      {80, "DrvLanguageMongolian"},
  };
  const int primary = language & 0x3FF;
  for (const Row& row : kPrimary)
    if (row.id == primary) return row.item;
  return "EnterLang";
}
