// The ScoredProperty templates of the paper options, the watermark colours and
// the separator page: what these options carry before the model data and the
// current settings refine them.
// Generated once from the table text, then reviewed; edit it as source.
#include <common/ptmodel/print_ticket_tables.h>
#include <common/ptmodel/table_checks.h>

#include <iterator>

namespace tc = table_checks;

// Holds the starting properties of the paper, colour and separator page options in one flat array
// and checks it while compiling. A feature row has a name and its number of options, an option row
// an empty name, its own name as text and its number of properties, and a property row a name, a
// value and -1. Only these counts mark where a block ends, so a row added or removed needs the
// count above it changed. The helpers below walk the rows by the counts, and the static_asserts
// stop the build when structure, sizes or pinned values disagree.
constexpr OptionPropertyTemplateRow OptionPropertyTemplates[] = {
    {"PageZQdmPaperSize", "", 61},
    {"", "NorthAmericaLetter", 7},
    {"Width", "21590", -1}, {"Height", "27940", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "6600", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "6400", -1},
    {"", "LETTERPLUS", 7},
    {"Width", "21590", -1}, {"Height", "32230", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7613", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7413", -1},
    {"", "NorthAmericaLegal", 7},
    {"Width", "21590", -1}, {"Height", "35560", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "8400", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "8200", -1},
    {"", "NorthAmericaStatement", 7},
    {"Width", "13970", -1}, {"Height", "21590", -1}, {"WidthDot", "3300", -1}, {"HeightDot", "5100", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3100", -1}, {"PrintableHeightDot", "4900", -1},
    {"", "NorthAmericaExecutive", 7},
    {"Width", "18410", -1}, {"Height", "26670", -1}, {"WidthDot", "4348", -1}, {"HeightDot", "6300", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4148", -1}, {"PrintableHeightDot", "6100", -1},
    {"", "ISOA3", 7},
    {"Width", "29700", -1}, {"Height", "42000", -1}, {"WidthDot", "7015", -1}, {"HeightDot", "9921", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6815", -1}, {"PrintableHeightDot", "9721", -1},
    {"", "ISOA4", 7},
    {"Width", "21000", -1}, {"Height", "29700", -1}, {"WidthDot", "4960", -1}, {"HeightDot", "7015", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4760", -1}, {"PrintableHeightDot", "6815", -1},
    {"", "ISOA5", 7},
    {"Width", "14800", -1}, {"Height", "21000", -1}, {"WidthDot", "3496", -1}, {"HeightDot", "4960", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3296", -1}, {"PrintableHeightDot", "4760", -1},
    {"", "JISB4", 7},
    {"Width", "25700", -1}, {"Height", "36400", -1}, {"WidthDot", "6070", -1}, {"HeightDot", "8598", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5870", -1}, {"PrintableHeightDot", "8398", -1},
    {"", "JISB5", 7},
    {"Width", "18200", -1}, {"Height", "25700", -1}, {"WidthDot", "4299", -1}, {"HeightDot", "6070", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4099", -1}, {"PrintableHeightDot", "5870", -1},
    {"", "FOLIOWIN", 7},
    {"Width", "21590", -1}, {"Height", "33020", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "NorthAmericaNumber10Envelope", 7},
    {"Width", "10470", -1}, {"Height", "24130", -1}, {"WidthDot", "2473", -1}, {"HeightDot", "5700", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2273", -1}, {"PrintableHeightDot", "5500", -1},
    {"", "ISODLEnvelope", 7},
    {"Width", "11000", -1}, {"Height", "22000", -1}, {"WidthDot", "2598", -1}, {"HeightDot", "5196", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2398", -1}, {"PrintableHeightDot", "4996", -1},
    {"", "ISOC5Envelope", 7},
    {"Width", "16200", -1}, {"Height", "22900", -1}, {"WidthDot", "3826", -1}, {"HeightDot", "5409", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3626", -1}, {"PrintableHeightDot", "5209", -1},
    {"", "ISOC6Envelope", 7},
    {"Width", "11400", -1}, {"Height", "16200", -1}, {"WidthDot", "2692", -1}, {"HeightDot", "3826", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2492", -1}, {"PrintableHeightDot", "3626", -1},
    {"", "NorthAmericaMonarchEnvelope", 7},
    {"Width", "9840", -1}, {"Height", "19050", -1}, {"WidthDot", "2324", -1}, {"HeightDot", "4500", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2124", -1}, {"PrintableHeightDot", "4300", -1},
    {"", "CHOUKEI3", 7},
    {"Width", "12000", -1}, {"Height", "23500", -1}, {"WidthDot", "2834", -1}, {"HeightDot", "5551", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2634", -1}, {"PrintableHeightDot", "5351", -1},
    {"", "CHOUKEI4", 7},
    {"Width", "9000", -1}, {"Height", "20500", -1}, {"WidthDot", "2125", -1}, {"HeightDot", "4842", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "1925", -1}, {"PrintableHeightDot", "4642", -1},
    {"", "JapanYou4Envelope", 7},
    {"Width", "10500", -1}, {"Height", "23500", -1}, {"WidthDot", "2480", -1}, {"HeightDot", "5551", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2280", -1}, {"PrintableHeightDot", "5351", -1},
    {"", "JapanHagakiPostcard", 7},
    {"Width", "10000", -1}, {"Height", "14800", -1}, {"WidthDot", "2362", -1}, {"HeightDot", "3496", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2162", -1}, {"PrintableHeightDot", "3296", -1},
    {"", "JPOST", 7},
    {"Width", "20000", -1}, {"Height", "14800", -1}, {"WidthDot", "4724", -1}, {"HeightDot", "3496", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4524", -1}, {"PrintableHeightDot", "3296", -1},
    {"", "JapanDoubleHagakiPostcardRotated", 7},
    {"Width", "14800", -1}, {"Height", "20000", -1}, {"WidthDot", "3496", -1}, {"HeightDot", "4724", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3296", -1}, {"PrintableHeightDot", "4524", -1},
    {"", "A3Wide", 7},
    {"Width", "31100", -1}, {"Height", "45700", -1}, {"WidthDot", "7346", -1}, {"HeightDot", "10795", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "7146", -1}, {"PrintableHeightDot", "10595", -1},
    {"", "ISOB5", 7},
    {"Width", "17600", -1}, {"Height", "25000", -1}, {"WidthDot", "4157", -1}, {"HeightDot", "5905", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3957", -1}, {"PrintableHeightDot", "5705", -1},
    {"", "SPFOLIO", 7},
    {"Width", "21590", -1}, {"Height", "32230", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7613", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7413", -1},
    {"", "GOVTLEGAL", 7},
    {"Width", "21590", -1}, {"Height", "33020", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "GOVTLETTER", 7},
    {"Width", "20320", -1}, {"Height", "26670", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "6300", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "6100", -1},
    {"", "FOOLSCAP", 7},
    {"Width", "20320", -1}, {"Height", "33020", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "UKQUARTO", 7},
    {"Width", "20320", -1}, {"Height", "25400", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "6000", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "5800", -1},
    {"", "KAI8", 7},
    {"Width", "26000", -1}, {"Height", "37000", -1}, {"WidthDot", "6141", -1}, {"HeightDot", "8740", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5941", -1}, {"PrintableHeightDot", "8540", -1},
    {"", "KAI16", 7},
    {"Width", "18500", -1}, {"Height", "26000", -1}, {"WidthDot", "4370", -1}, {"HeightDot", "6141", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4170", -1}, {"PrintableHeightDot", "5941", -1},
    {"", "KAI32", 7},
    {"Width", "13000", -1}, {"Height", "18500", -1}, {"WidthDot", "3070", -1}, {"HeightDot", "4370", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2870", -1}, {"PrintableHeightDot", "4170", -1},
    {"", "ROC16K", 7},
    {"Width", "19500", -1}, {"Height", "27000", -1}, {"WidthDot", "4606", -1}, {"HeightDot", "6377", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4406", -1}, {"PrintableHeightDot", "6177", -1},
    {"", "P8X10", 7},
    {"Width", "20320", -1}, {"Height", "25400", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "6000", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "5800", -1},
    {"", "NorthAmerica11x17", 7},
    {"Width", "27940", -1}, {"Height", "43180", -1}, {"WidthDot", "6600", -1}, {"HeightDot", "10200", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6400", -1}, {"PrintableHeightDot", "10000", -1},
    {"", "P12X18", 7},
    {"Width", "30480", -1}, {"Height", "45720", -1}, {"WidthDot", "7200", -1}, {"HeightDot", "10800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "7000", -1}, {"PrintableHeightDot", "10600", -1},
    {"", "FOLIO", 7},
    {"Width", "21000", -1}, {"Height", "33000", -1}, {"WidthDot", "4960", -1}, {"HeightDot", "7795", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4760", -1}, {"PrintableHeightDot", "7595", -1},
    {"", "WIDEA3", 7},
    {"Width", "30220", -1}, {"Height", "42520", -1}, {"WidthDot", "7138", -1}, {"HeightDot", "10044", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6938", -1}, {"PrintableHeightDot", "9844", -1},
    {"", "WIDEP11X17", 7},
    {"Width", "27940", -1}, {"Height", "43180", -1}, {"WidthDot", "6600", -1}, {"HeightDot", "10200", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6400", -1}, {"PrintableHeightDot", "10000", -1},
    {"", "P220MMX330MM", 7},
    {"Width", "22000", -1}, {"Height", "33000", -1}, {"WidthDot", "5196", -1}, {"HeightDot", "7795", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4996", -1}, {"PrintableHeightDot", "7595", -1},
    {"", "NorthAmerica4x6", 7},
    {"Width", "10160", -1}, {"Height", "15240", -1}, {"WidthDot", "2400", -1}, {"HeightDot", "3600", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2200", -1}, {"PrintableHeightDot", "3400", -1},
    {"", "INVOICE", 7},
    {"Width", "13970", -1}, {"Height", "21590", -1}, {"WidthDot", "3300", -1}, {"HeightDot", "5100", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3100", -1}, {"PrintableHeightDot", "4900", -1},
    {"", "WIDEP5HALFX8HALF", 7},
    {"Width", "14490", -1}, {"Height", "22110", -1}, {"WidthDot", "3422", -1}, {"HeightDot", "5222", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3222", -1}, {"PrintableHeightDot", "5022", -1},
    {"", "EXECUTIVE", 7},
    {"Width", "18420", -1}, {"Height", "26670", -1}, {"WidthDot", "4351", -1}, {"HeightDot", "6300", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4151", -1}, {"PrintableHeightDot", "6100", -1},
    {"", "P8HALFX11", 7},
    {"Width", "21590", -1}, {"Height", "27940", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "6600", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "6400", -1},
    {"", "WIDEP8HALFX11", 7},
    {"Width", "22110", -1}, {"Height", "28460", -1}, {"WidthDot", "5222", -1}, {"HeightDot", "6722", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5022", -1}, {"PrintableHeightDot", "6522", -1},
    {"", "P8HALFX13", 7},
    {"Width", "21590", -1}, {"Height", "33020", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "P8HALFX14", 7},
    {"Width", "21590", -1}, {"Height", "35560", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "8400", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "8200", -1},
    {"", "P8QUATX13", 7},
    {"Width", "20955", -1}, {"Height", "33020", -1}, {"WidthDot", "4950", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4750", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "P8EIGHTHX13QUAT", 7},
    {"Width", "20637.5", -1}, {"Height", "33655", -1}, {"WidthDot", "4875", -1}, {"HeightDot", "7950", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4675", -1}, {"PrintableHeightDot", "7750", -1},
    {"", "ROC8K", 7},
    {"Width", "27000", -1}, {"Height", "39000", -1}, {"WidthDot", "6377", -1}, {"HeightDot", "9212", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6177", -1}, {"PrintableHeightDot", "9012", -1},
    {"", "P8X13", 7},
    {"Width", "20320", -1}, {"Height", "33020", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "WIDEA4", 7},
    {"Width", "21520", -1}, {"Height", "30220", -1}, {"WidthDot", "5083", -1}, {"HeightDot", "7138", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4883", -1}, {"PrintableHeightDot", "6938", -1},
    {"", "WIDEA5", 7},
    {"Width", "15320", -1}, {"Height", "21520", -1}, {"WidthDot", "3618", -1}, {"HeightDot", "5083", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3418", -1}, {"PrintableHeightDot", "4883", -1},
    {"", "ISOA6", 7},
    {"Width", "10500", -1}, {"Height", "14800", -1}, {"WidthDot", "2480", -1}, {"HeightDot", "3496", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2280", -1}, {"PrintableHeightDot", "3296", -1},
    {"", "WIDEB4", 7},
    {"Width", "26220", -1}, {"Height", "36920", -1}, {"WidthDot", "6193", -1}, {"HeightDot", "8721", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5993", -1}, {"PrintableHeightDot", "8521", -1},
    {"", "WIDEB5", 7},
    {"Width", "18720", -1}, {"Height", "26220", -1}, {"WidthDot", "4422", -1}, {"HeightDot", "6193", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4222", -1}, {"PrintableHeightDot", "5993", -1},
    {"", "JISB6", 7},
    {"Width", "12850", -1}, {"Height", "18200", -1}, {"WidthDot", "3035", -1}, {"HeightDot", "4299", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2835", -1}, {"PrintableHeightDot", "4099", -1},
    {"", "FBA4TAB", 7},
    {"Width", "22250", -1}, {"Height", "29700", -1}, {"WidthDot", "5255", -1}, {"HeightDot", "7015", -1},
    {"MarginDot", "0", -1}, {"PrintableWidthDot", "5255", -1}, {"PrintableHeightDot", "7015", -1},
    {"", "FBLETTERTAB", 7},
    {"Width", "22840", -1}, {"Height", "27940", -1}, {"WidthDot", "5395", -1}, {"HeightDot", "6600", -1},
    {"MarginDot", "0", -1}, {"PrintableWidthDot", "5395", -1}, {"PrintableHeightDot", "6600", -1},
    {"", "UserPaper", 7},
    {"Width", "21000", -1}, {"Height", "29700", -1}, {"WidthDot", "4960", -1}, {"HeightDot", "7015", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4760", -1}, {"PrintableHeightDot", "6815", -1},
    {"PageZQdmOutputPaperSize", "", 61},
    {"", "NorthAmericaLetter", 7},
    {"Width", "21590", -1}, {"Height", "27940", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "6600", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "6400", -1},
    {"", "LETTERPLUS", 7},
    {"Width", "21590", -1}, {"Height", "32230", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7613", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7413", -1},
    {"", "NorthAmericaLegal", 7},
    {"Width", "21590", -1}, {"Height", "35560", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "8400", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "8200", -1},
    {"", "NorthAmericaStatement", 7},
    {"Width", "13970", -1}, {"Height", "21590", -1}, {"WidthDot", "3300", -1}, {"HeightDot", "5100", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3100", -1}, {"PrintableHeightDot", "4900", -1},
    {"", "NorthAmericaExecutive", 7},
    {"Width", "18410", -1}, {"Height", "26670", -1}, {"WidthDot", "4348", -1}, {"HeightDot", "6300", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4148", -1}, {"PrintableHeightDot", "6100", -1},
    {"", "ISOA3", 7},
    {"Width", "29700", -1}, {"Height", "42000", -1}, {"WidthDot", "7015", -1}, {"HeightDot", "9921", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6815", -1}, {"PrintableHeightDot", "9721", -1},
    {"", "ISOA4", 7},
    {"Width", "21000", -1}, {"Height", "29700", -1}, {"WidthDot", "4960", -1}, {"HeightDot", "7015", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4760", -1}, {"PrintableHeightDot", "6815", -1},
    {"", "ISOA5", 7},
    {"Width", "14800", -1}, {"Height", "21000", -1}, {"WidthDot", "3496", -1}, {"HeightDot", "4960", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3296", -1}, {"PrintableHeightDot", "4760", -1},
    {"", "JISB4", 7},
    {"Width", "25700", -1}, {"Height", "36400", -1}, {"WidthDot", "6070", -1}, {"HeightDot", "8598", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5870", -1}, {"PrintableHeightDot", "8398", -1},
    {"", "JISB5", 7},
    {"Width", "18200", -1}, {"Height", "25700", -1}, {"WidthDot", "4299", -1}, {"HeightDot", "6070", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4099", -1}, {"PrintableHeightDot", "5870", -1},
    {"", "FOLIOWIN", 7},
    {"Width", "21590", -1}, {"Height", "33020", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "NorthAmericaNumber10Envelope", 7},
    {"Width", "10470", -1}, {"Height", "24130", -1}, {"WidthDot", "2473", -1}, {"HeightDot", "5700", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2273", -1}, {"PrintableHeightDot", "5500", -1},
    {"", "ISODLEnvelope", 7},
    {"Width", "11000", -1}, {"Height", "22000", -1}, {"WidthDot", "2598", -1}, {"HeightDot", "5196", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2398", -1}, {"PrintableHeightDot", "4996", -1},
    {"", "ISOC5Envelope", 7},
    {"Width", "16200", -1}, {"Height", "22900", -1}, {"WidthDot", "3826", -1}, {"HeightDot", "5409", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3626", -1}, {"PrintableHeightDot", "5209", -1},
    {"", "ISOC6Envelope", 7},
    {"Width", "11400", -1}, {"Height", "16200", -1}, {"WidthDot", "2692", -1}, {"HeightDot", "3826", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2492", -1}, {"PrintableHeightDot", "3626", -1},
    {"", "NorthAmericaMonarchEnvelope", 7},
    {"Width", "9840", -1}, {"Height", "19050", -1}, {"WidthDot", "2324", -1}, {"HeightDot", "4500", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2124", -1}, {"PrintableHeightDot", "4300", -1},
    {"", "CHOUKEI3", 7},
    {"Width", "12000", -1}, {"Height", "23500", -1}, {"WidthDot", "2834", -1}, {"HeightDot", "5551", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2634", -1}, {"PrintableHeightDot", "5351", -1},
    {"", "CHOUKEI4", 7},
    {"Width", "9000", -1}, {"Height", "20500", -1}, {"WidthDot", "2125", -1}, {"HeightDot", "4842", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "1925", -1}, {"PrintableHeightDot", "4642", -1},
    {"", "JapanYou4Envelope", 7},
    {"Width", "10500", -1}, {"Height", "23500", -1}, {"WidthDot", "2480", -1}, {"HeightDot", "5551", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2280", -1}, {"PrintableHeightDot", "5351", -1},
    {"", "JapanHagakiPostcard", 7},
    {"Width", "10000", -1}, {"Height", "14800", -1}, {"WidthDot", "2362", -1}, {"HeightDot", "3496", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2162", -1}, {"PrintableHeightDot", "3296", -1},
    {"", "JPOST", 7},
    {"Width", "20000", -1}, {"Height", "14800", -1}, {"WidthDot", "4724", -1}, {"HeightDot", "3496", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4524", -1}, {"PrintableHeightDot", "3296", -1},
    {"", "JapanDoubleHagakiPostcardRotated", 7},
    {"Width", "14800", -1}, {"Height", "20000", -1}, {"WidthDot", "3496", -1}, {"HeightDot", "4724", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3296", -1}, {"PrintableHeightDot", "4524", -1},
    {"", "A3Wide", 7},
    {"Width", "31100", -1}, {"Height", "45700", -1}, {"WidthDot", "7346", -1}, {"HeightDot", "10795", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "7146", -1}, {"PrintableHeightDot", "10595", -1},
    {"", "ISOB5", 7},
    {"Width", "17600", -1}, {"Height", "25000", -1}, {"WidthDot", "4157", -1}, {"HeightDot", "5905", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3957", -1}, {"PrintableHeightDot", "5705", -1},
    {"", "SPFOLIO", 7},
    {"Width", "21590", -1}, {"Height", "32230", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7613", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7413", -1},
    {"", "GOVTLEGAL", 7},
    {"Width", "21590", -1}, {"Height", "33020", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "GOVTLETTER", 7},
    {"Width", "20320", -1}, {"Height", "26670", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "6300", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "6100", -1},
    {"", "FOOLSCAP", 7},
    {"Width", "20320", -1}, {"Height", "33020", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "UKQUARTO", 7},
    {"Width", "20320", -1}, {"Height", "25400", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "6000", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "5800", -1},
    {"", "KAI8", 7},
    {"Width", "26000", -1}, {"Height", "37000", -1}, {"WidthDot", "6141", -1}, {"HeightDot", "8740", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5941", -1}, {"PrintableHeightDot", "8540", -1},
    {"", "KAI16", 7},
    {"Width", "18500", -1}, {"Height", "26000", -1}, {"WidthDot", "4370", -1}, {"HeightDot", "6141", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4170", -1}, {"PrintableHeightDot", "5941", -1},
    {"", "KAI32", 7},
    {"Width", "13000", -1}, {"Height", "18500", -1}, {"WidthDot", "3070", -1}, {"HeightDot", "4370", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2870", -1}, {"PrintableHeightDot", "4170", -1},
    {"", "ROC16K", 7},
    {"Width", "19500", -1}, {"Height", "27000", -1}, {"WidthDot", "4606", -1}, {"HeightDot", "6377", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4406", -1}, {"PrintableHeightDot", "6177", -1},
    {"", "P8X10", 7},
    {"Width", "20320", -1}, {"Height", "25400", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "6000", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "5800", -1},
    {"", "NorthAmerica11x17", 7},
    {"Width", "27940", -1}, {"Height", "43180", -1}, {"WidthDot", "6600", -1}, {"HeightDot", "10200", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6400", -1}, {"PrintableHeightDot", "10000", -1},
    {"", "P12X18", 7},
    {"Width", "30480", -1}, {"Height", "45720", -1}, {"WidthDot", "7200", -1}, {"HeightDot", "10800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "7000", -1}, {"PrintableHeightDot", "10600", -1},
    {"", "FOLIO", 7},
    {"Width", "21000", -1}, {"Height", "33000", -1}, {"WidthDot", "4960", -1}, {"HeightDot", "7795", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4760", -1}, {"PrintableHeightDot", "7595", -1},
    {"", "WIDEA3", 7},
    {"Width", "30220", -1}, {"Height", "42520", -1}, {"WidthDot", "7138", -1}, {"HeightDot", "10044", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6938", -1}, {"PrintableHeightDot", "9844", -1},
    {"", "WIDEP11X17", 7},
    {"Width", "27940", -1}, {"Height", "43180", -1}, {"WidthDot", "6600", -1}, {"HeightDot", "10200", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6400", -1}, {"PrintableHeightDot", "10000", -1},
    {"", "P220MMX330MM", 7},
    {"Width", "22000", -1}, {"Height", "33000", -1}, {"WidthDot", "5196", -1}, {"HeightDot", "7795", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4996", -1}, {"PrintableHeightDot", "7595", -1},
    {"", "NorthAmerica4x6", 7},
    {"Width", "10160", -1}, {"Height", "15240", -1}, {"WidthDot", "2400", -1}, {"HeightDot", "3600", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2200", -1}, {"PrintableHeightDot", "3400", -1},
    {"", "INVOICE", 7},
    {"Width", "13970", -1}, {"Height", "21590", -1}, {"WidthDot", "3300", -1}, {"HeightDot", "5100", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3100", -1}, {"PrintableHeightDot", "4900", -1},
    {"", "WIDEP5HALFX8HALF", 7},
    {"Width", "14490", -1}, {"Height", "22110", -1}, {"WidthDot", "3422", -1}, {"HeightDot", "5222", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3222", -1}, {"PrintableHeightDot", "5022", -1},
    {"", "EXECUTIVE", 7},
    {"Width", "18420", -1}, {"Height", "26670", -1}, {"WidthDot", "4351", -1}, {"HeightDot", "6300", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4151", -1}, {"PrintableHeightDot", "6100", -1},
    {"", "P8HALFX11", 7},
    {"Width", "21590", -1}, {"Height", "27940", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "6600", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "6400", -1},
    {"", "WIDEP8HALFX11", 7},
    {"Width", "22110", -1}, {"Height", "28460", -1}, {"WidthDot", "5222", -1}, {"HeightDot", "6722", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5022", -1}, {"PrintableHeightDot", "6522", -1},
    {"", "P8HALFX13", 7},
    {"Width", "21590", -1}, {"Height", "33020", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "P8HALFX14", 7},
    {"Width", "21590", -1}, {"Height", "35560", -1}, {"WidthDot", "5100", -1}, {"HeightDot", "8400", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4900", -1}, {"PrintableHeightDot", "8200", -1},
    {"", "P8QUATX13", 7},
    {"Width", "20955", -1}, {"Height", "33020", -1}, {"WidthDot", "4950", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4750", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "P8EIGHTHX13QUAT", 7},
    {"Width", "20637.5", -1}, {"Height", "33655", -1}, {"WidthDot", "4875", -1}, {"HeightDot", "7950", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4675", -1}, {"PrintableHeightDot", "7750", -1},
    {"", "ROC8K", 7},
    {"Width", "27000", -1}, {"Height", "39000", -1}, {"WidthDot", "6377", -1}, {"HeightDot", "9212", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "6177", -1}, {"PrintableHeightDot", "9012", -1},
    {"", "P8X13", 7},
    {"Width", "20320", -1}, {"Height", "33020", -1}, {"WidthDot", "4800", -1}, {"HeightDot", "7800", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4600", -1}, {"PrintableHeightDot", "7600", -1},
    {"", "WIDEA4", 7},
    {"Width", "21520", -1}, {"Height", "30220", -1}, {"WidthDot", "5083", -1}, {"HeightDot", "7138", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4883", -1}, {"PrintableHeightDot", "6938", -1},
    {"", "WIDEA5", 7},
    {"Width", "15320", -1}, {"Height", "21520", -1}, {"WidthDot", "3618", -1}, {"HeightDot", "5083", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "3418", -1}, {"PrintableHeightDot", "4883", -1},
    {"", "ISOA6", 7},
    {"Width", "10500", -1}, {"Height", "14800", -1}, {"WidthDot", "2480", -1}, {"HeightDot", "3496", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2280", -1}, {"PrintableHeightDot", "3296", -1},
    {"", "WIDEB4", 7},
    {"Width", "26220", -1}, {"Height", "36920", -1}, {"WidthDot", "6193", -1}, {"HeightDot", "8721", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "5993", -1}, {"PrintableHeightDot", "8521", -1},
    {"", "WIDEB5", 7},
    {"Width", "18720", -1}, {"Height", "26220", -1}, {"WidthDot", "4422", -1}, {"HeightDot", "6193", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4222", -1}, {"PrintableHeightDot", "5993", -1},
    {"", "JISB6", 7},
    {"Width", "12850", -1}, {"Height", "18200", -1}, {"WidthDot", "3035", -1}, {"HeightDot", "4299", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "2835", -1}, {"PrintableHeightDot", "4099", -1},
    {"", "FBA4TAB", 7},
    {"Width", "22250", -1}, {"Height", "29700", -1}, {"WidthDot", "5255", -1}, {"HeightDot", "7015", -1},
    {"MarginDot", "0", -1}, {"PrintableWidthDot", "5255", -1}, {"PrintableHeightDot", "7015", -1},
    {"", "FBLETTERTAB", 7},
    {"Width", "22840", -1}, {"Height", "27940", -1}, {"WidthDot", "5395", -1}, {"HeightDot", "6600", -1},
    {"MarginDot", "0", -1}, {"PrintableWidthDot", "5395", -1}, {"PrintableHeightDot", "6600", -1},
    {"", "UserPaper", 7},
    {"Width", "21000", -1}, {"Height", "29700", -1}, {"WidthDot", "4960", -1}, {"HeightDot", "7015", -1},
    {"MarginDot", "100", -1}, {"PrintableWidthDot", "4760", -1}, {"PrintableHeightDot", "6815", -1},
    // The first block of a feature name is the one registration keeps.
    {"PageZQdmWatermarkTextFontColor", "", 8},
    {"", "Red", 3}, {"R", "255", -1}, {"G", "0", -1}, {"B", "0", -1},
    {"", "Green", 3}, {"R", "0", -1}, {"G", "255", -1}, {"B", "0", -1},
    {"", "Blue", 3}, {"R", "0", -1}, {"G", "0", -1}, {"B", "255", -1},
    {"", "Yellow", 3}, {"R", "255", -1}, {"G", "255", -1}, {"B", "0", -1},
    {"", "Magenta", 3}, {"R", "255", -1}, {"G", "0", -1}, {"B", "255", -1},
    {"", "Cyan", 3}, {"R", "0", -1}, {"G", "255", -1}, {"B", "255", -1},
    {"", "Black", 3}, {"R", "0", -1}, {"G", "0", -1}, {"B", "0", -1},
    {"", "Custom", 3}, {"R", "0", -1}, {"G", "0", -1}, {"B", "0", -1},
    {"PageZQdmWatermarkTextFontColor", "", 1},
    {"", "Custom", 3}, {"R", "0", -1}, {"G", "0", -1}, {"B", "0", -1},
    {"JobZQdmSeparatePage", "", 1},
    {"", "ON", 11},
    {"TitleFontName", "Arial", -1},
    {"TitleFontSizePoint", "36", -1},
    {"TitleText", "SeparatePage(Start)", -1},
    {"UserFontName", "Arial", -1},
    {"UserFontSizePoint", "18", -1},
    {"UserSubjectText", "User Name", -1},
    {"CopyCountFontName", "Arial", -1},
    {"CopyCountFontSizePoint", "18", -1},
    {"CopyCountSubjectText", "Sheets Printed", -1},
    {"ModelFontName", "Arial", -1},
    {"ModelFontSizePoint", "18", -1},
    {nullptr, nullptr, 0},  // 1029
};

namespace {

using Rows = std::span<const OptionPropertyTemplateRow>;

// Features, options and properties nest as their counts say, up to the row
// after the last, whose texts are null.
constexpr bool nests_by_counts(Rows rows) {
  // A single cursor runs through all three levels and moves past each row as it is read. Nothing
  // is searched for: a wrong count therefore shows up as a row of the wrong kind at the place
  // where the next feature, option or property is expected.
  size_t i = 0;
  // The size test comes first so that a table without an end row does not read past its end. A
  // feature row has an empty text, not a null one, so only a null text ends this loop.
  while (i < rows.size() && rows[i].pszText) {
    const auto& feature = rows[i++];
    // This catches an option count that is too small. With 60 instead of 61 for the papers, the
    // row {"", "UserPaper", 7} would be left over and read here as a feature, and its empty name
    // fails the test.
    if (tc::empty(feature.pszName) || !tc::empty(feature.pszText) || feature.nCount <= 0) return false;
    for (int32_t o = 0; o < feature.nCount; ++o) {
      // A count near the end of the table can ask for more rows than there are. Returning false
      // here gives a plain failed assertion, where reading on would make the expression no
      // constant at all.
      if (i >= rows.size()) return false;
      const auto& option = rows[i++];
      // The name must be present but empty, so the null test has to come before the dereference.
      // This catches an option count that is too large: with 62 papers, the row that opens
      // PageZQdmOutputPaperSize would be read as an option, and its name is not empty.
      if (!option.pszName || *option.pszName || tc::empty(option.pszText) || option.nCount <= 0) return false;
      for (int32_t p = 0; p < option.nCount; ++p) {
        if (i >= rows.size()) return false;
        const auto& property = rows[i++];
        // This catches a property count that is too large. With 8 for NorthAmericaLetter, the row
        // {"", "LETTERPLUS", 7} would be read as a property and fail on its empty name. With 6,
        // the PrintableHeightDot row would be left over and fail as an option instead. A property
        // with an empty value is refused too, so every property in the table must carry a text.
        if (tc::empty(property.pszName) || tc::empty(property.pszText) || property.nCount != -1)
          return false;
      }
    }
  }
  // The loop may also have ended by running out of rows; then i + 1 is not the size and the row is
  // not touched. Otherwise the end row must be the very last one and blank in all three fields, so
  // that nothing can stand behind it unseen by code that stops at the null text.
  return i + 1 == rows.size() && !rows[i].pszName && !rows[i].pszText && rows[i].nCount == 0;
}

// The option rows of the nth block of a feature name (from 0).
constexpr std::optional<Rows> options_of(Rows rows, const char* feature, int nth = 0) {
  // The search looks at each row in turn instead of jumping from block to block, which works
  // because only a feature row can pass the test below. The end row stops it.
  for (size_t i = 0; i < rows.size() && rows[i].pszText; ++i) {
    // Property rows drop out by their count of -1 and option rows by their empty name. The order
    // of the tests matters: nth is counted down only when the name matched. For nth = 1 the first
    // match sees 1 > 0 and is skipped, and the second sees 0 > 0 and is taken.
    if (rows[i].nCount <= 0 || !tc::same(rows[i].pszName, feature) || nth-- > 0) continue;
    // end begins at the first option row, just behind the feature row.
    size_t end = i + 1;
    // Each step reads the count of the option row at end and jumps over that row and its
    // properties. For a paper block that is 61 steps of 1 + 7 rows, 488 in all. The jumps are not
    // checked against the size of the table, so they rely on the nesting that nests_by_counts
    // asserts.
    for (int32_t o = 0; o < rows[i].nCount; ++o) end += 1 + rows[end].nCount;
    // The feature row itself is left out. The span holds option rows with their property rows
    // between them, so index 0 is an option row, and callers that want the next one must step by 1
    // plus its count.
    return rows.subspan(i + 1, end - i - 1);
  }
  // Reached when the name does not occur, or occurs fewer than nth + 1 times.
  return std::nullopt;
}

// The properties of the feature block's option of that name.
constexpr std::optional<Rows> properties_of(Rows rows, const char* feature, const char* option, int nth = 0) {
  // nth is handed on so that an option can be looked up in a later block of the same feature name.
  // This matters for the watermark colours, where "Custom" stands in both blocks.
  auto options = options_of(rows, feature, nth);
  if (!options) return std::nullopt;
  // The step goes from option row to option row, so a property value that happens to equal the
  // option name cannot match. ISOA4 is the seventh paper: i goes 0, 8, 16 and so on to 48, and the
  // span returned is the seven rows from 49. If a name stood twice in a block, the first would be
  // returned.
  for (size_t i = 0; i < options->size(); i += 1 + (*options)[i].nCount)
    if (tc::same((*options)[i].pszText, option)) return options->subspan(i + 1, (*options)[i].nCount);
  // The feature exists but has no option of that name. Callers get the same answer as for an
  // absent feature, so the two cases cannot be told apart from the result.
  return std::nullopt;
}

using Props = std::initializer_list<std::pair<const char*, const char*>>;
// Compares an option with a written-out list in which order, number and exact text all count.
// Values are compared as text, not as numbers, so "100" and "0100" would differ. A default
// argument of 0 selects the first block of the feature.
constexpr bool properties_are(Rows rows, const char* feature, const char* option, Props expected,
                              int nth = 0) {
  auto props = properties_of(rows, feature, option, nth);
  // An absent option counts as a mismatch, not as an empty list. The equal sizes also keep the
  // index below in range, since the loop is driven by the expected list while i points into the
  // table.
  if (!props || props->size() != expected.size()) return false;
  size_t i = 0;
  for (auto [name, value] : expected) {
    // Name and value are tested at the same position, so two properties that trade places fail
    // even though the set is unchanged. Reordering rows in the table means reordering the expected
    // list as well.
    if (!tc::same((*props)[i].pszName, name) || !tc::same((*props)[i].pszText, value)) return false;
    ++i;
  }
  return true;
}

// A size in 0.01 mm, in halves: "20637.5" is 41275.
constexpr std::optional<int64_t> hundredths_in_halves(std::string_view s) {
  // Only the ending ".5" is recognised as a fraction. It is cut off before parsing, because the
  // whole part is read as an integer.
  bool half = s.ends_with(".5");
  // For "20637.5" the last two characters go and "20637" is parsed; "21000" is parsed as it
  // stands.
  auto whole = tc::parse_int(half ? s.substr(0, s.size() - 2) : s);
  if (!whole) return std::nullopt;
  // half is a bool and adds 0 or 1, so "20637.5" gives 20637 * 2 + 1 = 41275 and "21000" gives
  // 42000. Counting in halves keeps the arithmetic in whole numbers, and users of the result must
  // divide by two again.
  return *whole * 2 + half;
}

// Every paper option carries its size, its size in dots at 600 dpi (rounded
// down, from the exact size), a margin of 100 dots (none on tab paper) and
// the printable size inside the margins on both sides.
constexpr bool paper_dots_follow_sizes(Rows rows, const char* feature) {
  auto options = options_of(rows, feature);
  if (!options) return false;
  // The stride uses each option's own count, although the body then insists on seven. An option
  // with another count makes the function return before the next step is taken.
  for (size_t i = 0; i < options->size(); i += 1 + (*options)[i].nCount) {
    const char* option = (*options)[i].pszText;
    // The optional can be dereferenced without a test because the option name was just read from
    // this same block, so the lookup finds at least that row. The lookup goes by name, however, so
    // with a repeated name the first option's properties would be checked twice.
    auto p = *properties_of(rows, feature, option);
    // This has to come before the fixed indexes 0 to 6 used below.
    if (p.size() != 7) return false;
    constexpr const char* kNames[] = {"Width",     "Height",          "WidthDot",          "HeightDot",
                                           "MarginDot", "PrintableWidthDot", "PrintableHeightDot"};
    // The names are checked by position first, since everything after this line takes the values
    // by index: 0 and 1 are the size, 2 and 3 the dots, 4 the margin, 5 and 6 the printable size.
    for (size_t k = 0; k < 7; ++k)
      if (!tc::same(p[k].pszName, kNames[k])) return false;
    // Only the two sizes go through the parser for halves. The dots, the margin and the printable
    // size are parsed as plain integers, so a ".5" has no special reading there.
    auto width = hundredths_in_halves(p[0].pszText), height = hundredths_in_halves(p[1].pszText);
    auto wdot = tc::parse_int(p[2].pszText), hdot = tc::parse_int(p[3].pszText), margin = tc::parse_int(p[4].pszText);
    auto pw = tc::parse_int(p[5].pszText), ph = tc::parse_int(p[6].pszText);
    // A text that is no number makes the check fail here, before any of the optionals is
    // dereferenced below.
    if (!width || !height || !wdot || !hdot || !margin || !pw || !ph) return false;
    // The sizes are in halves, hence 2 * 2540 to the inch. ISOA4: 42000 * 600 / 5080 is 4960.6 and
    // gives 4960. The half matters for P8EIGHTHX13QUAT: 41275 * 600 / 5080 is exactly 4875, while
    // 20637 without its half would give 4874. Rounding to nearest, as ConvHmmToDots does, would
    // give 4961 for ISOA4 and fail here.
    if (*wdot != *width * 600 / (2 * 2540) || *hdot != *height * 600 / (2 * 2540)) return false;
    // The || binds tighter than the conditional, so either tab paper name selects 0 and every
    // other name 100. A new paper without a margin has to be named here, or the build stops.
    if (*margin != (tc::same(option, "FBA4TAB") || tc::same(option, "FBLETTERTAB") ? 0 : 100)) return false;
    // The margin is taken off twice in each direction: ISOA4 has 4960 - 200 = 4760 and 7015 - 200
    // = 6815. With a margin of 0 the printable size equals the full one, as in FBA4TAB with 5255
    // and 7015. Width need not be the shorter side; JPOST is 20000 x 14800 and passes.
    if (*pw != *wdot - 2 * *margin || *ph != *hdot - 2 * *margin) return false;
  }
  return true;
}

// The output paper sizes carry the same options with the same properties.
constexpr bool output_papers_repeat_papers(Rows rows) {
  auto a = options_of(rows, "PageZQdmPaperSize"), b = options_of(rows, "PageZQdmOutputPaperSize");
  // The sizes must agree before the loop, which indexes both spans with one counter. They also
  // tell apart blocks where one merely has extra papers at its end.
  if (!a || !b || a->size() != b->size()) return false;
  // All rows are compared in order, the option rows with their counts included. The same papers in
  // another order would therefore fail. A paper added to one block has to be added to the other at
  // the same place.
  for (size_t i = 0; i < a->size(); ++i)
    if (!tc::same((*a)[i].pszName, (*b)[i].pszName) || !tc::same((*a)[i].pszText, (*b)[i].pszText) ||
        (*a)[i].nCount != (*b)[i].nCount)
      return false;
  return true;
}

// The span covers the whole array with its end row, which nests_by_counts expects to find and
// options_of uses to stop. It can be a constant because the array has static storage.
constexpr Rows kTemplates = OptionPropertyTemplates;

// The 1030 rows are two paper blocks of 1 + 61 * 8 = 489, the colour blocks of 33 and 5, the
// separator page with 13, and the end row. One more paper in both blocks adds 16 rows, so this
// number changes with it, as do both feature counts. The checks below rely on the nesting proved
// here, so when several fail, start with this one.
static_assert(std::size(OptionPropertyTemplates) == 1030 && nests_by_counts(kTemplates));
// Each paper takes one option row and seven property rows. The optional is used without a test: if
// the feature were absent, the expression would be no constant and the build would stop as well.
static_assert(options_of(kTemplates, "PageZQdmPaperSize")->size() == 61 * 8);
// This ties the dot sizes to the sizes in 0.01 mm for all 61 papers. After changing a Width or
// Height, work out the dots again, rounding down, and then the printable size.
static_assert(paper_dots_follow_sizes(kTemplates, "PageZQdmPaperSize"));
// The output papers are checked by the same rules on their own, so an error that stands in both
// blocks alike is reported for both, and one that stands only here is reported together with the
// comparison below.
static_assert(paper_dots_follow_sizes(kTemplates, "PageZQdmOutputPaperSize"));
// Because of this, an output paper cannot have a size of its own in the templates. Differences
// between the two lists have to come from the model's records instead.
static_assert(output_papers_repeat_papers(kTemplates));

// The rule check above accepts any size whose dots follow from it, so a wrong Width with matching
// dots would pass there. The written-out values here catch that for ISOA4: 21000 gives 4960 dots
// and 4760 printable, 29700 gives 7015 and 6815.
static_assert(properties_are(kTemplates, "PageZQdmPaperSize", "ISOA4",
                             {{"Width", "21000"}, {"Height", "29700"}, {"WidthDot", "4960"}, {"HeightDot", "7015"},
                              {"MarginDot", "100"}, {"PrintableWidthDot", "4760"}, {"PrintableHeightDot", "6815"}}));
// A tab paper written out in full, for the case without a margin: 45680 * 600 / 5080 is 5395.3, so
// the width is 5395 dots, and with nothing taken off the printable width is 5395 too.
static_assert(properties_are(kTemplates, "PageZQdmPaperSize", "FBLETTERTAB",
                             {{"Width", "22840"}, {"Height", "27940"}, {"WidthDot", "5395"}, {"HeightDot", "6600"},
                              {"MarginDot", "0"}, {"PrintableWidthDot", "5395"}, {"PrintableHeightDot", "6600"}}));
// The half is kept in the text; registration reads it as 20637, the dots
// come from 20637.5.
static_assert(tc::same((*properties_of(kTemplates, "PageZQdmPaperSize", "P8EIGHTHX13QUAT"))[0].pszText, "20637.5") &&
              tc::same((*properties_of(kTemplates, "PageZQdmPaperSize", "P8EIGHTHX13QUAT"))[2].pszText, "4875"));

// Two colour blocks; the second changes nothing, since registration keeps
// the first block of a name.
static_assert(options_of(kTemplates, "PageZQdmWatermarkTextFontColor")->size() == 8 * 4);
// Colour options have three properties each, so the paper rules do not apply to them and their
// values are checked by text alone. Without an nth argument the lookup uses the first block.
static_assert(properties_are(kTemplates, "PageZQdmWatermarkTextFontColor", "Yellow",
                             {{"R", "255"}, {"G", "255"}, {"B", "0"}}));
// The 1 selects the second block of the name: one option row and its three property rows make 4.
// Were that block removed, options_of would return nothing and this line would no longer compile;
// the row total above would change too.
static_assert(options_of(kTemplates, "PageZQdmWatermarkTextFontColor", 1)->size() == 4);
// The last argument has to be given here. Without it the lookup would find "Custom" in the first
// block, which holds the same values, and the assertion would pass without having looked at the
// second block.
static_assert(properties_are(kTemplates, "PageZQdmWatermarkTextFontColor", "Custom",
                             {{"R", "0"}, {"G", "0"}, {"B", "0"}}, 1));

// All eleven properties are written out, so any change to a default font, point size or text of
// the separator page has to be made both in the table and here. A property added to "ON" also
// needs its count of 11 raised and the row total of 1030 adjusted.
static_assert(properties_are(kTemplates, "JobZQdmSeparatePage", "ON",
                             {{"TitleFontName", "Arial"},
                              {"TitleFontSizePoint", "36"},
                              {"TitleText", "SeparatePage(Start)"},
                              {"UserFontName", "Arial"},
                              {"UserFontSizePoint", "18"},
                              {"UserSubjectText", "User Name"},
                              {"CopyCountFontName", "Arial"},
                              {"CopyCountFontSizePoint", "18"},
                              {"CopyCountSubjectText", "Sheets Printed"},
                              {"ModelFontName", "Arial"},
                              {"ModelFontSizePoint", "18"}}));

}  // namespace

