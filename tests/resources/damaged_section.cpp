// A library whose resource section is damaged in one way (chosen by the
// build): the lookup must answer an error, never read past the section.
//
// The section: a root directory with one type entry (RT_BITMAP) pointing at a
// name directory with one entry (id 1) pointing at a language directory with
// one entry (1041) pointing at a data entry.
#if defined(DAMAGE_count_past_end)
#define ROOT_IDS "0x03E8"           // 1000 entries in a section of 92 bytes
#else
#define ROOT_IDS "1"
#endif
#if defined(DAMAGE_entry_past_end)
#define LANG_DATA "0x00001000"      // data entry far past the end
#else
#define LANG_DATA "72"
#endif
#if defined(DAMAGE_data_past_end)
#define DATA_SIZE "0x7FFFFFFF"
#else
#define DATA_SIZE "4"
#endif
#if defined(DAMAGE_loop)
#define NAME_DIR "0x80000000"       // the type's names are the root again
#else
#define NAME_DIR "0x80000018"
#endif

__asm__(
    ".pushsection .note.printhost.resources,\"a\",@note\n"
    ".balign 4\n"
    ".long 10\n"
    ".long 92\n"
    ".long 0x43525352\n"
    ".asciz \"PrintHost\"\n"
    ".balign 4\n"
    // root directory (0): one id entry
    ".long 0, 0\n .short 0, 0, 0, " ROOT_IDS "\n"
    ".long 2, " NAME_DIR "\n"
    // name directory (24)
    ".long 0, 0\n .short 0, 0, 0, 1\n"
    ".long 1, 0x80000030\n"
    // language directory (48)
    ".long 0, 0\n .short 0, 0, 0, 1\n"
    ".long 1041, " LANG_DATA "\n"
    // data entry (72) and its data (88)
    ".long 88, " DATA_SIZE ", 0, 0\n"
    ".long 0x12345678\n"
    ".popsection\n");

extern "C" __attribute__((visibility("default"))) int damaged_marker() { return 1; }
