/* The Kestrune client library: the one interface through which programs make, search and read
 * infobases. Link with -lkbxmgr (`pkg-config --cflags --libs kbx`).
 *
 *   Kbx_Initialize();
 *   Kbx_Login("Guest", NULL, &session);
 *   Kbx_OpenVirezudu(session, "manual.kbx", &infobase);
 *   Kbx_CreateQuerySet(infobase, "faith hope", &set);
 *   Kbx_ReadSetRecords(set, 0, Kbx_GetRecordCount(set), NULL, OnContent, &page);
 *   Kbx_Logout(session);
 *   Kbx_Terminate();
 *
 * What holds for every function:
 *  - Texts are Windows-1252 and end with a NUL. Names hold at most 127 characters and are compared
 *    without regard to case; a buffer that receives one has KBX_NAME_SIZE bytes.
 *  - A pointer may be NULL only where the description says "optional".
 *  - A new handle is stored only on success. It lives until it is closed or destroyed, or until
 *    the infobase or session that it was made in is closed.
 *  - A record that begins with `size` must be passed with its sizeof there.
 *  - The library is not thread-safe: a program makes one call at a time.
 *  - Changes reach the file with Kbx_Commit and not before.
 */
#ifndef KBX_H
#define KBX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KBX_API __attribute__((visibility("default")))
#else
#define KBX_API
#endif

/* ================================================================================================
 * Results, handles and identifiers
 */

/* The result class of a call. Kbx_GetError has the text of a failure. */
typedef int32_t KbxStatus;
enum {
  STATUS_OK = 0,
  STATUS_FAILED = 1,      /* any failure that has no class of its own */
  STATUS_END_OF_DATA = 2, /* there is no further item, position or match */
  STATUS_NO_SECURITY = 3, /* the account lacks the right, or the password is wrong */
  STATUS_EXISTS = 4,      /* the name to be created is taken */
  STATUS_NOT_FOUND = 5    /* the item asked for does not exist */
};

/* Buffer sizes, the closing NUL included. */
enum {
  KBX_NAME_SIZE = 128,    /* a name, a title, a term, a date or a field's definition */
  KBX_LOCATION_SIZE = 512 /* the location of an infobase */
};

/* The format version of the infobases that this library creates. */
enum { KBX_CURRENT_VERSION = 818 };

typedef struct SessionHandle SessionHandle;         /* a login */
typedef struct VirezuduHandle VirezuduHandle;       /* an open infobase */
typedef struct RecordHandle RecordHandle;           /* a record open for writing */
typedef struct SetHandle SetHandle;                 /* an ordered list of records */
typedef struct ViewHandle ViewHandle;               /* contents, hits and tags in one list */
typedef struct IteratorHandle IteratorHandle;       /* a walk over names */
typedef struct ObjectHandle ObjectHandle;           /* an open named object */
typedef struct VmxItemHandle VmxItemHandle;         /* a VMX item open for writing */
typedef struct EventRegistration EventRegistration; /* a registered event handler */

/* Names a record for as long as it exists. */
typedef struct RecordId {
  uint32_t parts[4];
} RecordId;

/* Names a level, field, highlighter, style, object or VMX item, by its first part; the others are
 * 0. The ID of an infobase has the same shape and uses all four. */
typedef struct ItemId {
  uint32_t parts[4];
} ItemId;

/* ================================================================================================
 * The library and its sessions
 */

/* Prepares the library. Calls are counted: each is matched by one Kbx_Terminate. */
KBX_API KbxStatus Kbx_Initialize(void);

/* Undoes one Kbx_Initialize. */
KBX_API void Kbx_Terminate(void);

/* The text of the most recent failure in this process. A success does not clear it. An engine
 * failure begins with its numbers, which a caller may read: "ERROR 18.998: " is the engine's
 * message 18, raised at the site 998. Words follow them, what could not be done to what and why,
 * as in "ERROR 18.998: Cannot read the record 12:0:0:0 in 'guide.kbx': it does not exist." or
 * "ERROR 60.0: Cannot open the infobase 'a.kbx': the file does not exist."; where the system can
 * tell, the reason says that the file does not exist, is a folder, is in use by another program,
 * or that permission is denied. A failure of the library's own has words alone. Often met:
 *    0, 1  a file cannot be created, opened      41      another user has claimed the record
 *    4     a write failed, as on a full disk     45, 48  the file is no infobase, or is damaged
 *    8     there is no such language             60      the file does not exist
 *    19    the password is wrong */
KBX_API const char* Kbx_GetError(void);

/* The newest format version that the library understands: KBX_CURRENT_VERSION. */
KBX_API uint32_t Kbx_GetLibraryVersion(void);

/* Begins a session; the first one loads the engine. Accounts belong to infobases, so `user` and
 * `password` (optional) are checked by each Kbx_OpenVirezudu, not here. */
KBX_API KbxStatus Kbx_Login(const char* user, const char* password, SessionHandle** session);

/* Closes the session's infobases, without committing them, and ends it. */
KBX_API void Kbx_Logout(SessionHandle* session);

/* Diagnostic entry points. The first two answer 1; the last two do nothing. */
KBX_API int Kbx_Validate(VirezuduHandle* infobase);
KBX_API int Kbx_ValidateSession(SessionHandle* session);
KBX_API void Kbx_Dump(VirezuduHandle* infobase);
KBX_API void Kbx_DumpSession(SessionHandle* session);

/* ================================================================================================
 * Infobases
 */

/* Creates an empty infobase, replacing any file at `path` as Kbx_DestroyVirezudu would, and opens
 * it as its owner. `language` names the locale ("ENU"); `reserved` is not read. */
KBX_API KbxStatus Kbx_CreateVirezudu(SessionHandle* session, const char* path, const char* language,
                                     uint32_t reserved, VirezuduHandle** infobase);

/* Opens an infobase or a shadow with the session's account. An unknown user enters as Guest. */
KBX_API KbxStatus Kbx_OpenVirezudu(SessionHandle* session, const char* path,
                                   VirezuduHandle** infobase);

/* Creates and opens a shadow: a file that keeps changes to its master without touching it. */
KBX_API KbxStatus Kbx_ShadowVirezudu(SessionHandle* session, const char* master_path,
                                     const char* shadow_path, VirezuduHandle** shadow);

/* Closes the infobase and every handle made in it. Changes that were not committed are lost. */
KBX_API void Kbx_CloseVirezudu(VirezuduHandle* infobase);

/* Deletes the file. Fails while it is open anywhere; a missing file is no failure. */
KBX_API KbxStatus Kbx_DestroyVirezudu(SessionHandle* session, const char* path);

/* Forgets what is cached about the infobase, so that other users' commits show. */
KBX_API KbxStatus Kbx_RefreshVirezudu(VirezuduHandle* infobase);

/* Nonzero when something was changed through this handle since the last commit. */
KBX_API int Kbx_IsModified(VirezuduHandle* infobase);

/* Writes all changes to the file, whole or not at all, and renews the revision date. */
KBX_API KbxStatus Kbx_Commit(VirezuduHandle* infobase);

/* Stores 1 when the infobase is a shadow whose master has changed, else 0. */
KBX_API KbxStatus Kbx_IsReconcileNeeded(VirezuduHandle* infobase, int* needed);

/* Hears a reconcile's progress, as a percentage that does not always rise. */
typedef void (*ReconcileProgressCallback)(void* user_value, uint16_t percent);

/* Brings the master's changes into a shadow that needs it. A record changed on both sides is
 * merged: against their common text when `three_way` is nonzero; `merge_option` goes to the merge
 * unchanged. `progress` is optional. */
KBX_API KbxStatus Kbx_ReconcileShadow(VirezuduHandle* shadow, uint32_t three_way,
                                      uint32_t merge_option, ReconcileProgressCallback progress,
                                      void* user_value);

/* The infobase's format version: 768, 778, 779 or 818. */
KBX_API uint32_t Kbx_GetVirezuduVersion(VirezuduHandle* infobase);

/* The ID by which shadows and the lookup tables know the infobase. */
KBX_API KbxStatus Kbx_GetID(VirezuduHandle* infobase, ItemId* id);

/* The path by which the infobase's file was opened, in KBX_LOCATION_SIZE bytes. */
KBX_API KbxStatus Kbx_GetUIL(VirezuduHandle* infobase, char* location);

typedef struct LocaleRecord {
  char language[4];
  uint32_t reserved;
} LocaleRecord;

/* Ends `language` after its third character and clears `reserved`. Nothing else is filled in. */
KBX_API KbxStatus Kbx_GetLocale(VirezuduHandle* infobase, LocaleRecord* locale);

/* The title, in KBX_NAME_SIZE bytes. A new infobase has its path as its title. */
KBX_API KbxStatus Kbx_GetTitle(VirezuduHandle* infobase, char* title);
KBX_API KbxStatus Kbx_SetTitle(VirezuduHandle* infobase, const char* title);

/* The local date and time of the last commit, as text in KBX_NAME_SIZE bytes. */
KBX_API KbxStatus Kbx_GetRevDate(VirezuduHandle* infobase, char* date);

/* The four descriptive texts. A size includes the NUL; a text that was never set is empty; one
 * that does not fit `size` bytes is cut; setting the empty text removes it. */
KBX_API KbxStatus Kbx_GetAuthorSize(VirezuduHandle* infobase, uint32_t* size);
KBX_API KbxStatus Kbx_GetAuthor(VirezuduHandle* infobase, char* text, uint32_t size);
KBX_API KbxStatus Kbx_SetAuthor(VirezuduHandle* infobase, const char* text);
KBX_API KbxStatus Kbx_GetSubjectSize(VirezuduHandle* infobase, uint32_t* size);
KBX_API KbxStatus Kbx_GetSubject(VirezuduHandle* infobase, char* text, uint32_t size);
KBX_API KbxStatus Kbx_SetSubject(VirezuduHandle* infobase, const char* text);
KBX_API KbxStatus Kbx_GetAbstractSize(VirezuduHandle* infobase, uint32_t* size);
KBX_API KbxStatus Kbx_GetAbstract(VirezuduHandle* infobase, char* text, uint32_t size);
KBX_API KbxStatus Kbx_SetAbstract(VirezuduHandle* infobase, const char* text);
KBX_API KbxStatus Kbx_GetCommentSize(VirezuduHandle* infobase, uint32_t* size);
KBX_API KbxStatus Kbx_GetComment(VirezuduHandle* infobase, char* text, uint32_t size);
KBX_API KbxStatus Kbx_SetComment(VirezuduHandle* infobase, const char* text);

/* The title page: the ID of the named object that a reader is shown first. Getting it gives
 * STATUS_NOT_FOUND when there is none; setting NULL removes it. */
KBX_API KbxStatus Kbx_GetTitlePage(VirezuduHandle* infobase, RecordId* id);
KBX_API KbxStatus Kbx_SetTitlePage(VirezuduHandle* infobase, const RecordId* id);

/* Change the case of a text in place, by the infobase's language. */
KBX_API KbxStatus Kbx_StrLower(VirezuduHandle* infobase, char* text);
KBX_API KbxStatus Kbx_StrUpper(VirezuduHandle* infobase, char* text);

/* Compare two texts, or at most their first `length` characters, without regard to case: -1, 0
 * or 1. */
KBX_API int Kbx_StrICmp(VirezuduHandle* infobase, const char* a, const char* b);
KBX_API int Kbx_StrNICmp(VirezuduHandle* infobase, const char* a, const char* b, uint32_t length);

/* ================================================================================================
 * Events
 *
 * A handler hears every change made through its infobase handle, after it has succeeded. Unless
 * noted, the two data are:
 *   ..._ADDED, ..._REMOVED       the name, NULL
 *   ..._CREATED, ..._DESTROYED   the class or kind name, the name
 *   ..._RENAMED                  the old name, the new name
 *   ..._WRITTEN                  the ItemId, NULL
 */
enum {
  EVENT_BEFORE_COMMIT = 1, /* also before a query: the time to close records being written */
  EVENT_AFTER_COMMIT = 2,
  EVENT_TITLE_SET = 3, /* the title, NULL */
  EVENT_LEVEL_ADDED = 5,
  EVENT_LEVEL_REMOVED = 6,
  EVENT_LEVEL_RENAMED = 7,
  EVENT_LEVEL_WRITTEN = 8,
  EVENT_FIELD_ADDED = 10,
  EVENT_FIELD_REMOVED = 11,
  EVENT_FIELD_RENAMED = 12,
  EVENT_FIELD_WRITTEN = 13,
  EVENT_HIGHLIGHTER_ADDED = 15,
  EVENT_HIGHLIGHTER_REMOVED = 16,
  EVENT_HIGHLIGHTER_RENAMED = 17,
  EVENT_HIGHLIGHTER_WRITTEN = 18,
  EVENT_PARA_STYLE_ADDED = 25,
  EVENT_PARA_STYLE_REMOVED = 26,
  EVENT_PARA_STYLE_RENAMED = 27,
  EVENT_PARA_STYLE_WRITTEN = 28,
  EVENT_CHAR_STYLE_ADDED = 30,
  EVENT_CHAR_STYLE_REMOVED = 31,
  EVENT_CHAR_STYLE_RENAMED = 32,
  EVENT_CHAR_STYLE_WRITTEN = 33,
  EVENT_LINK_STYLE_ADDED = 35, /* the name, the `id` argument of Kbx_AddLinkStyle */
  EVENT_LINK_STYLE_REMOVED = 36,
  EVENT_LINK_STYLE_RENAMED = 37,
  EVENT_LINK_STYLE_WRITTEN = 38,
  EVENT_OBJECT_CREATED = 40,
  EVENT_OBJECT_DESTROYED = 41,
  EVENT_OBJECT_RENAMED = 42,
  EVENT_OBJECT_WRITTEN = 43,
  EVENT_VMX_ITEM_CREATED = 45,
  EVENT_VMX_ITEM_DESTROYED = 46,
  EVENT_VMX_ITEM_RENAMED = 47,
  EVENT_VMX_ITEM_WRITTEN = 48,
  EVENT_RECORD_CREATED = 50,   /* the RecordId, NULL */
  EVENT_RECORD_DESTROYED = 51, /* the RecordId, NULL */
  EVENT_RECORD_WRITTEN = 52,   /* the RecordId, NULL */
  EVENT_RECORD_LEVEL_SET = 53  /* the RecordId, the level's ItemId */
};

/* The answer is ignored. */
typedef int (*EventHandler)(void* user_value, int event, const void* data1, const void* data2);

/* Adds a handler after those already registered. `kept_value` is not read. */
KBX_API KbxStatus Kbx_RegisterEventHandler(VirezuduHandle* infobase, uint32_t kept_value,
                                           EventHandler handler, void* user_value,
                                           EventRegistration** registration);

/* Removes a handler. A handler may remove itself or another while it runs. */
KBX_API void Kbx_UnregisterEventHandler(EventRegistration* registration);

/* ================================================================================================
 * Content
 *
 * The content of a record or a VMX item is written, and read back, as a series of messages: a
 * code and two values, each a number or an address. Values that a code doesn't name are 0. What a
 * message points to need only last for the call, and an ItemId in content keeps only its first
 * part.
 *
 * A writer balances what it opens: a field or highlighter with its end, a link with
 * CONTENT_LINK_END, a note or popup with CONTENT_GROUP_END. Notes and popups nest 256 deep.
 *
 * Members named by a letter and a number (p1, g2, k3) are stored and handed back unchanged; their
 * meaning lies with the programs that make and show the content. A twip is 1/1440 inch.
 */

typedef enum ContentCode {
  /* Only read, never written. */
  CONTENT_RECORD_DONE = 0,  /* After each record of Kbx_ReadSetRecords. */
  CONTENT_END = 1,          /* The end of the content, or of a selected stretch of it. */
  CONTENT_RECORD_BEGIN = 2, /* The record's version. */
  CONTENT_HIT = 3,          /* 1 where a hit of the query begins, 0 where it ends. */
  CONTENT_EXCERPT = 4,      /* 1 where an excerpt begins, 0 where it ends. */

  /* const char*, length. Not NUL-terminated. A byte below 32 is stored as a blank. It is read
     back in runs of at most 512 bytes. */
  CONTENT_TEXT = 5,
  CONTENT_TAB = 6,             /* The count; read back one at a time. */
  CONTENT_LINE_BREAK = 7,      /* Read back with the value 1. */
  CONTENT_PARAGRAPH_BREAK = 8, /* Read back with the value 1. */
  CONTENT_TABLE_BREAK_1 = 9,   /* Every table message needs format version 818. */
  CONTENT_TABLE_BREAK_2 = 10,
  CONTENT_TABLE_BREAK_3 = 11,
  CONTENT_END_MARK = 12,  /* Ignored inside a note or popup. */
  CONTENT_CHAR_DATA = 13, /* const void*, length of at most 32767: opaque bytes. */
  CONTENT_LEVEL = 14,     /* const ItemId*: the record's level. */
  /* The first opens the heading text and the second closes it; read back with 1 and 0. */
  CONTENT_HEADING_TOGGLE = 15,
  CONTENT_FIELD = 16,       /* 1 to begin or 0 to end, const ItemId*. Ranges may overlap. */
  CONTENT_HIGHLIGHTER = 17, /* As CONTENT_FIELD. */
  CONTENT_CHAR_STYLE = 18,  /* const ItemId*, or NULL for no style. */
  /* const CharFormat*: the whole format from here on. Only the attributes that change are stored,
     and the format is read back once after each of them. */
  CONTENT_CHAR_FORMAT = 19,
  CONTENT_PARA_STYLE = 20,  /* const ItemId*. */
  CONTENT_PARA_FORMAT = 21, /* const ParaFormat*. Read back just before its paragraph ends. */
  CONTENT_TABLE_MARK = 22,
  CONTENT_TABLE_FORMAT = 23,     /* const TableFormat*. */
  CONTENT_TABLE_VALUE = 24,      /* A 32-bit value, of which bits 2 to 15 are not kept. */
  CONTENT_CELL_FORMAT = 25,      /* const CellFormat*. */
  CONTENT_JUMP_DESTINATION = 26, /* const char*: a name, read back to 127 characters. */
  CONTENT_BOOKMARK = 27,         /* As CONTENT_JUMP_DESTINATION. */
  CONTENT_LINK_END = 28,

  /* A link's first value is a const ItemId*, its link style. The second is: */
  CONTENT_JUMP_LINK = 29,    /* const JumpLinkData*. */
  CONTENT_QUERY_LINK = 30,   /* const QueryLinkData*. */
  CONTENT_OBJECT_LINK = 31,  /* const ObjectLinkData*. */
  CONTENT_POPUP_LINK = 32,   /* const GroupOpenData*. Popup, CONTENT_GROUP_END, anchor follow. */
  CONTENT_PROGRAM_LINK = 33, /* const char*: a command line, cut to 511 characters. */

  CONTENT_OBJECT = 34,       /* const EmbeddedObjectData*. */
  CONTENT_OBJECT_VALUE = 35, /* A byte. */
  CONTENT_GROUP_BEGIN = 36,  /* const GroupOpenData*. A note follows, up to CONTENT_GROUP_END. */
  CONTENT_GROUP_END = 37
} ContentCode;

/* Receives one message. Answers nonzero to go on; 0 ends the read, which then succeeds. */
typedef int (*ContentCallback)(void* user_value, int code, uintptr_t value1, uintptr_t value2);

/* What a read delivers. No options at all means all_content. Without all_content, only text,
   breaks, objects and hits arrive, and only from the heading text, the listed fields and the
   excerpts. */
typedef struct ReadOptions {
  uint32_t size;         /* sizeof(ReadOptions) */
  uint32_t all_content;  /* Deliver everything, notes and popups included. */
  uint32_t heading_text; /* Deliver the heading text. */
  uint32_t field_count;
  const ItemId* fields;   /* Deliver the text of these fields. */
  SetHandle* query_set;   /* Mark the hits of this set's query. */
  uint32_t excerpt_width; /* Deliver this many words on each side of a hit. */
} ReadOptions;

/* The bits of CharFormat.mask: the attributes that the format sets. */
enum {
  CHAR_BOLD = 0x1,
  CHAR_ITALIC = 0x2,
  CHAR_UNDERLINE = 0x4,
  CHAR_STRIKEOUT = 0x8,
  CHAR_HIDDEN = 0x10,
  CHAR_FLAG_6 = 0x20,
  CHAR_FLAG_7 = 0x40,
  CHAR_FLAG_8 = 0x80,
  CHAR_TYPEFACE = 0x100, /* face_name, font_a and font_b */
  CHAR_SIZE = 0x200,
  CHAR_COLOUR_1 = 0x400,
  CHAR_COLOUR_2 = 0x800,
  CHAR_VALUE = 0x1000
};

/* The mask that levels and paragraph styles need in both of their formats. */
#define KBX_ALL_ATTRIBUTES 0xFFFFFFFFu

typedef struct CharFormat {
  uint32_t size; /* sizeof(CharFormat) */
  uint32_t mask;
  uint8_t bold, italic, underline, strikeout, hidden, flag6, flag7, flag8; /* Each 0 or 1. */
  char face_name[32];
  uint8_t font_a, font_b;
  int32_t twips; /* The size; 16 bits are stored. */
  uint32_t colour1, colour2;
  int32_t value; /* 16 bits are stored. */
} CharFormat;

/* Before format version 818 the four edges of a paragraph or object share the second's colour
   and have no kind. */
typedef struct EdgeFormat {
  int32_t measure1, measure2; /* 16 bits are stored. */
  uint32_t colour;
  uint32_t kind; /* 16 bits are stored. */
} EdgeFormat;

/* Before format version 818 only colour1 of kind 1 is stored, and it reads back as kind 1 when
   its top byte is not 0. */
typedef struct ShadingFormat {
  uint32_t kind; /* 16 bits are stored. */
  uint32_t colour1, colour2;
} ShadingFormat;

typedef struct TabStop {
  int32_t position; /* 16 bits are stored. */
  uint8_t kind;
} TabStop;

/* The bits of ParaFormat.mask. Before format version 818, content keeps P7 to P9 only when all
   three are set, the edges and the shading only when all five are, and never F1 and F2. */
enum {
  PARA_P1 = 0x1,
  PARA_P2 = 0x2,
  PARA_P3 = 0x4,
  PARA_P4 = 0x8,
  PARA_P5 = 0x10,
  PARA_P6 = 0x20,
  PARA_P7 = 0x40,
  PARA_P8 = 0x80,
  PARA_P9 = 0x100,
  PARA_STOPS = 0x200,
  PARA_EDGE_1 = 0x400,
  PARA_EDGE_2 = 0x800,
  PARA_EDGE_3 = 0x1000,
  PARA_EDGE_4 = 0x2000,
  PARA_SHADING = 0x4000,
  PARA_F1 = 0x8000,
  PARA_F2 = 0x10000
};

enum { KBX_MAX_TAB_STOPS = 40, KBX_MAX_TABLE_WIDTHS = 32 };

typedef struct ParaFormat {
  uint32_t size; /* sizeof(ParaFormat) */
  uint32_t mask;
  uint32_t p1; /* 8 bits are stored; of p2 to p9, 16. */
  int32_t p2;
  uint32_t p3;
  int32_t p4, p5, p6, p7, p8, p9;
  uint32_t stop_count; /* More than KBX_MAX_TAB_STOPS are refused. */
  TabStop stops[KBX_MAX_TAB_STOPS];
  EdgeFormat edges[4];
  ShadingFormat shading;
  uint32_t f1, f2; /* Each 0 or 1. */
} ParaFormat;

/* Opens a note or a popup. */
typedef struct GroupOpenData {
  uint32_t size;  /* sizeof(GroupOpenData) */
  char name[128]; /* Not stored before format version 818. */
  int32_t g1, g2; /* 16 bits are stored. */
} GroupOpenData;

/* The three link records begin alike. When `external` is set, the target lies in the infobase
   that `infobase_name` names, and from format version 818 on `external_value` is kept too. */
typedef struct JumpLinkData {
  uint32_t size; /* sizeof(JumpLinkData) */
  uint32_t external, external_value, reserved[3];
  char infobase_name[128];
  char destination_name[128];
} JumpLinkData;

typedef struct QueryLinkData {
  uint32_t size; /* sizeof(QueryLinkData) */
  uint32_t external, external_value, reserved[3];
  char infobase_name[128];
  const char* query; /* As Kbx_EncodeQuery makes it. */
  uint8_t option;    /* Nonzero asks the gateway for the hits only. */
} QueryLinkData;

typedef struct ObjectLinkData {
  uint32_t size; /* sizeof(ObjectLinkData) */
  uint32_t external, external_value, reserved[3];
  char infobase_name[128];
  char first_name[128], second_name[128]; /* The class and name of an external object. */
  ItemId object;                          /* An object of this infobase. */
  uint8_t option;
} ObjectLinkData;

typedef struct EmbeddedObjectData {
  uint32_t size; /* sizeof(EmbeddedObjectData) */
  ItemId object;
  int32_t width, height; /* In twips, 16 bits; 0 and 0 stand for the object's own size. */
  EdgeFormat edges[4];
  ShadingFormat shading;
} EmbeddedObjectData;

/* The bits of TableFormat.mask and CellFormat.mask. Edge 3 has a lower bit than edge 2. */
enum {
  TABLE_WIDTHS = 0x1,
  TABLE_T1 = 0x4,
  TABLE_T2 = 0x10,
  TABLE_T3 = 0x20,
  TABLE_T4 = 0x40,
  TABLE_T5 = 0x80,
  TABLE_EDGE_1 = 0x100,
  TABLE_EDGE_2 = 0x400,
  TABLE_EDGE_3 = 0x200,
  TABLE_EDGE_4 = 0x800,
  TABLE_EDGE_5 = 0x1000,
  TABLE_EDGE_6 = 0x2000,
  TABLE_SHADING = 0x4000,

  /* A cell also takes TABLE_EDGE_1 to TABLE_EDGE_4 and TABLE_SHADING. */
  CELL_K1 = 0x2,
  CELL_K2 = 0x8,
  CELL_K3 = 0x8000,
  CELL_K4 = 0x10000
};

typedef struct TableFormat {
  uint32_t size; /* sizeof(TableFormat) */
  uint32_t mask;
  uint32_t width_count;
  int32_t widths[KBX_MAX_TABLE_WIDTHS]; /* 16 bits are stored. */
  uint32_t t1;                          /* 8 bits are stored; of t2 to t5, 16. */
  int32_t t2, t3, t4, t5;
  EdgeFormat edges[6];
  ShadingFormat shading;
} TableFormat;

typedef struct CellFormat {
  uint32_t size; /* sizeof(CellFormat) */
  uint32_t mask;
  int32_t k1;  /* 16 bits are stored. */
  uint32_t k2; /* 8 bits are stored. */
  EdgeFormat edges[4];
  ShadingFormat shading;
  uint32_t k3, k4; /* Each 0 or 1. */
} CellFormat;

/* ================================================================================================
 * Queries
 *
 *   faith hope, faith & hope     both; the operators are also spelt and, or, xor, not
 *   faith | hope, faith ~ hope   either, exactly one; | binds tightest, then ~, then &
 *   faith ^hope, (a b) | c       the first without the second; grouping
 *   shep*, r?n, 'why?'           wildcards; single quotes take a word literally
 *   "son of man"                 a phrase; "a b"/3 allows 3 words between, "a b"@3 any order
 *   [Field Year: >=1900]         within a field, by = <> < <= > >=; also [Highlighter Name: ...]
 *   [Level Chapter: a b]         within one unit of a level
 *   [Level Book/Mark,Mark 3: a]  under a path of headings
 *   [Note a], [Popup a], [Group Name: a], [Jump Name], [Bookmark Name]
 *
 * A scope's keyword may be cut short, and a scope without a sub-query finds every record that
 * has it. A query with a syntax error makes a set all the same: its record count is 0, and its
 * query map ends with the error.
 */

typedef enum QueryMapKind {
  QUERY_MAP_ERROR = 0, /* The text tells the user what is wrong. */
  QUERY_MAP_OPERAND = 1,
  QUERY_MAP_OPERATOR = 2
} QueryMapKind;

/* Receives one node of a query, after its `operand_count` operands. `hit_count` is -1 for a node
   that was not evaluated. Answers nonzero to go on. */
typedef int (*QueryMapCallback)(void* user_value, int kind, int operand_count, const char* text,
                                int32_t hit_count);

/* Lists the nodes of the set's query with the number of records that each found. */
KBX_API KbxStatus Kbx_EnumQueryMap(SetHandle* set, QueryMapCallback callback, void* user_value);

/* Makes the form of a query that links store: it names levels, fields and highlighters by ID, and
   so survives their renaming. It ends where the query has a syntax error. Fails when `buffer` is
   too small for the text and its NUL. */
KBX_API KbxStatus Kbx_EncodeQuery(VirezuduHandle* infobase, const char* query, char* buffer,
                                  uint32_t size);

/* Turns an encoded query back into text, with today's names, or the names as they were typed for
   what no longer exists. Fails when `buffer` is too small or the text is no encoded query. */
KBX_API KbxStatus Kbx_DecodeQuery(VirezuduHandle* infobase, const char* encoded, char* buffer,
                                  uint32_t size);

/* Quotes a text so that a query takes it literally: as a word, or with `is_name` as the name or
   heading in a scope. A text that needs no quotes gets them only with `force`. Fails when the
   result is longer than `size`; a NUL follows it where there is room. `length` may be NULL. */
KBX_API KbxStatus Kbx_InsertQueryLiterals(const char* source, uint32_t source_length,
                                          char* destination, uint32_t size, uint32_t* length,
                                          int is_name, int force);

/* The reverse. With `escape_wildcards`, a wildcard that stood in quotes gets a backslash. */
KBX_API KbxStatus Kbx_RemoveQueryLiterals(const char* source, uint32_t source_length,
                                          char* destination, uint32_t size, uint32_t* length,
                                          int escape_wildcards);

typedef enum QueryExpectation {
  QUERY_EXPECTS_ANYTHING = 0,
  QUERY_EXPECTS_WORD = 1,
  QUERY_EXPECTS_SCOPE_KEYWORD = 2,
  QUERY_EXPECTS_NAME = 3,
  QUERY_EXPECTS_HEADING = 4
} QueryExpectation;

typedef enum QueryScope {
  QUERY_SCOPE_NONE = 0,
  QUERY_SCOPE_LEVEL = 1,
  QUERY_SCOPE_FIELD = 2,
  QUERY_SCOPE_HIGHLIGHTER = 3,
  QUERY_SCOPE_NOTE = 4,
  QUERY_SCOPE_POPUP = 5,
  QUERY_SCOPE_GROUP = 6,
  QUERY_SCOPE_JUMP = 7,
  QUERY_SCOPE_BOOKMARK = 8
} QueryScope;

typedef struct QueryPromptInfo {
  uint32_t expected;        /* A QueryExpectation. */
  const char* partial_text; /* What has been typed of it: a place in the caller's query. */
  uint32_t partial_length;  /* At most 127. */
  ItemId item;              /* The level of a heading; otherwise the item that words search. */
  uint32_t scope;           /* A QueryScope. */
  char scope_text[128];     /* From the scope's bracket up to the cursor. */
  char scope_name[128];
} QueryPromptInfo;

/* Tells what is being typed `cursor` characters into a query, so that a program can offer
   completions. */
KBX_API KbxStatus Kbx_ParseQueryInfo(VirezuduHandle* infobase, const char* query, uint32_t cursor,
                                     QueryPromptInfo* info);

/* ================================================================================================
 * Records
 */

/* Creates a record of `level` after `previous` (NULL: before all others) and opens it for
 * writing. The level of ID 0 is that of ordinary text. `id` is optional. */
KBX_API KbxStatus Kbx_CreateRecord(VirezuduHandle* infobase, const RecordId* previous,
                                   const ItemId* level, RecordId* id, RecordHandle** record);

/* Opens a record for writing: what is written replaces its whole content. */
KBX_API KbxStatus Kbx_OpenRecord(VirezuduHandle* infobase, const RecordId* id,
                                 RecordHandle** record);

/* Appends one content message. CONTENT_LEVEL moves the record to that level. */
KBX_API KbxStatus Kbx_WriteRecord(RecordHandle* record, int message, uintptr_t value1,
                                  uintptr_t value2);

/* Stores and indexes what was written. The handle is gone even when that fails. */
KBX_API KbxStatus Kbx_CloseRecord(RecordHandle* record);

/* Removes a record that is not open for writing. */
KBX_API KbxStatus Kbx_DestroyRecord(VirezuduHandle* infobase, const RecordId* id);

/* Delivers CONTENT_RECORD_BEGIN, CONTENT_LEVEL and the record's content. Without `options`
 * (optional) that is all of it, with no hits marked. */
KBX_API KbxStatus Kbx_ReadRecord(VirezuduHandle* infobase, const RecordId* id,
                                 const ReadOptions* options, ContentCallback callback,
                                 void* user_value);

/* The level of a record. */
KBX_API KbxStatus Kbx_GetRecordLevel(VirezuduHandle* infobase, const RecordId* id, ItemId* level);
KBX_API KbxStatus Kbx_SetRecordLevel(VirezuduHandle* infobase, const RecordId* id,
                                     const ItemId* level);

/* Keeps other users from changing the record until changes are next committed. */
KBX_API KbxStatus Kbx_LockRecord(VirezuduHandle* infobase, const RecordId* id);

/* A number that changes with each commit that changes the record. */
KBX_API KbxStatus Kbx_GetRecordVersion(VirezuduHandle* infobase, const RecordId* id,
                                       uint32_t* version);

/* Answers nonzero to go on, 0 to stop. */
typedef int (*RecordParentCallback)(void* user_value, const RecordId* parent, const ItemId* level);

/* Reports the headings that a record stands under, the outermost first. */
KBX_API KbxStatus Kbx_EnumRecordParents(VirezuduHandle* infobase, const RecordId* id,
                                        RecordParentCallback callback, void* user_value);

/* Creates nothing: it reads none of its arguments and answers STATUS_OK. Use Kbx_CreateVirezudu
 * and Kbx_CreateRecord. */
KBX_API KbxStatus Kbx_BatchCreate(const void* description, uintptr_t value1, uintptr_t value2);

/* ================================================================================================
 * Sets
 *
 * A set lists records in the order of the infobase. Its positions count from 0.
 */

/* Where a search for a record in a set came to rest. */
enum {
  KBX_ALL_BEFORE = -1, /* every record of the set comes before it; the position is the last one */
  KBX_FOUND = 0,
  KBX_NEXT_AFTER = 1 /* it is not in the set; the position is that of the first record after it */
};

/* What can be done with a heading in a table of contents. */
enum { KBX_BRANCH_LEAF = 0, KBX_BRANCH_CAN_EXPAND = 1, KBX_BRANCH_CAN_COLLAPSE = 2 };

/* A set of no records. */
KBX_API KbxStatus Kbx_CreateEmptySet(VirezuduHandle* infobase, SetHandle** set);

/* A set of all records. */
KBX_API KbxStatus Kbx_CreateUniverseSet(VirezuduHandle* infobase, SetHandle** set);

/* A set of the headings of the first `depth` levels; depth 0 gives all headings. `reserved` is not
 * read. */
KBX_API KbxStatus Kbx_CreateHeadingSet(VirezuduHandle* infobase, uint32_t depth, uint32_t reserved,
                                       SetHandle** set);

/* A set of the records that match a query. A syntax error is no failure: the count is 0, and
 * Kbx_EnumQueryMap ends with the error's text. */
KBX_API KbxStatus Kbx_CreateQuerySet(VirezuduHandle* infobase, const char* query, SetHandle** set);

enum {
  QUERY_PHASE_WORKING = 1,  /* no further part of the query was evaluated since the last call */
  QUERY_PHASE_ADVANCED = 2, /* more of it was */
  QUERY_PHASE_DONE = 3      /* all of it is */
};

/* Answers nonzero to go on, 0 to stop the search. Storing a text in `*new_query` searches for that
 * instead. The search goes on waiting for a new query, QUERY_PHASE_DONE after QUERY_PHASE_DONE,
 * until the answer is 0. It may call Kbx_GetRecordCount and Kbx_EnumQueryMap on `set`, and nothing
 * else. */
typedef int (*QueryProgressCallback)(void* user_value, SetHandle* set, int phase,
                                     const char** new_query);

/* Kbx_CreateQuerySet, calling `progress` (optional) while the search runs. */
KBX_API KbxStatus Kbx_AsyncCreateQuerySet(VirezuduHandle* infobase, const char* query,
                                          QueryProgressCallback progress, void* user_value,
                                          SetHandle** set);

/* Frees a set. Its records are not affected. */
KBX_API void Kbx_DestroySet(SetHandle* set);

/* The number of records in the set. */
KBX_API uint32_t Kbx_GetRecordCount(SetHandle* set);

/* The record at a position. */
KBX_API KbxStatus Kbx_GetRecordID(SetHandle* set, uint32_t position, RecordId* id);

/* Looks for a record in the set. `comparison` is KBX_FOUND or tells what `position` is. */
KBX_API KbxStatus Kbx_FindRecordByID(SetHandle* set, const RecordId* id, uint32_t* position,
                                     int* comparison);

/* Looks for the record at `position` of `set` in `other`, as Kbx_FindRecordByID would. */
KBX_API KbxStatus Kbx_MapRecord(SetHandle* set, uint32_t position, SetHandle* other,
                                uint32_t* other_position, int* comparison);

/* Add a record to the set, or take it out; `position` (optional) receives where. */
KBX_API KbxStatus Kbx_AddRecord(SetHandle* set, const RecordId* id, uint32_t* position);
KBX_API KbxStatus Kbx_RemoveRecord(SetHandle* set, const RecordId* id, uint32_t* position);

/* Add to the set, or take out of it, `count` records of `source` from its position `first` on. */
KBX_API KbxStatus Kbx_AddSetRecords(SetHandle* set, SetHandle* source, uint32_t first,
                                    uint32_t count);
KBX_API KbxStatus Kbx_RemoveSetRecords(SetHandle* set, SetHandle* source, uint32_t first,
                                       uint32_t count);

/* Adds the headings directly under the heading at `position`, or all under it. With `hits`
 * (optional), only those whose branch holds a record of that set. */
KBX_API KbxStatus Kbx_AddChildren(SetHandle* set, uint32_t position, int all_descendants,
                                  SetHandle* hits);

/* Takes out everything under the heading at `position`. */
KBX_API KbxStatus Kbx_RemoveChildren(SetHandle* set, uint32_t position);

/* The KBX_BRANCH_ state of the heading at `position`; `hits` is as for Kbx_AddChildren. */
KBX_API KbxStatus Kbx_GetBranchPlusMinus(SetHandle* set, uint32_t position, SetHandle* hits,
                                         int* state);

/* How many records of `other` (NULL: of `set`) lie in the branch of the heading at `position`,
 * the heading included. */
KBX_API KbxStatus Kbx_GetBranchChildren(SetHandle* set, uint32_t position, SetHandle* other,
                                        uint32_t* count);

/* Kbx_LockRecord for `count` records from `first` on. */
KBX_API KbxStatus Kbx_LockSetRecords(SetHandle* set, uint32_t first, uint32_t count);

/* Kbx_ReadRecord for `count` records from `first` on, each followed by CONTENT_RECORD_DONE; an
 * answer of 0 to that ends the run. STATUS_END_OF_DATA when the set ends first. */
KBX_API KbxStatus Kbx_ReadSetRecords(SetHandle* set, uint32_t first, uint32_t count,
                                     const ReadOptions* options, ContentCallback callback,
                                     void* user_value);

/* ================================================================================================
 * Views
 *
 * A view holds a table of contents, the hits of a query and the records that the reader tagged,
 * and shows any union of them as one record list. Its positions count from 1 in that list.
 */

/* What the record list shows. */
enum { VIEW_ALL_RECORDS = 1, VIEW_HEADINGS = 2, VIEW_HITS = 4, VIEW_TAGGED = 8 };

/* The modes of KbxX_FindRecord. */
enum { FIND_FIRST_HIT = 0, FIND_LAST_HIT = 1, FIND_NEXT_HIT = 2, FIND_PREVIOUS_HIT = 3 };

typedef void (*ViewNotifyCallback)(void* user_value);

/* A view that shows nothing yet. `notify` (optional) is never called. */
KBX_API KbxStatus KbxX_CreateView(VirezuduHandle* infobase, ViewNotifyCallback notify,
                                  void* user_value, ViewHandle** view);

/* Frees a view with its sets. */
KBX_API void KbxX_DestroyView(ViewHandle* view);

/* The length of the record list. */
KBX_API KbxStatus KbxX_GetRecordCount(ViewHandle* view, uint32_t* count);

/* What the record list shows, as VIEW_ bits. */
KBX_API KbxStatus KbxX_GetViewedSets(ViewHandle* view, uint32_t* sets);
KBX_API KbxStatus KbxX_SetViewedSets(ViewHandle* view, uint32_t sets);

/* How many levels the table of contents starts with; setting it starts the table afresh. */
KBX_API uint32_t KbxX_GetHeadingDepth(ViewHandle* view);
KBX_API KbxStatus KbxX_SetHeadingDepth(ViewHandle* view, uint32_t depth);

/* Whether the table of contents keeps to headings with hits under them. */
KBX_API int KbxX_GetHeadingsWithHits(ViewHandle* view);
KBX_API KbxStatus KbxX_SetHeadingsWithHits(ViewHandle* view, int with_hits);

/* Expand or collapse the heading at `position`. At heading depth 0 they do nothing. */
KBX_API KbxStatus KbxX_AddChildren(ViewHandle* view, uint32_t position, int all_descendants);
KBX_API KbxStatus KbxX_RemoveChildren(ViewHandle* view, uint32_t position);

/* The KBX_BRANCH_ state of the heading at `position`. */
KBX_API KbxStatus KbxX_GetBranchPlusMinus(ViewHandle* view, uint32_t position, int* state);

/* The number of hits in the branch of the heading at `position`. */
KBX_API KbxStatus KbxX_GetBranchHits(ViewHandle* view, uint32_t position, uint32_t* count);

/* Replaces the hits by those of `query`. */
KBX_API KbxStatus KbxX_Search(ViewHandle* view, const char* query);

/* KbxX_Search, calling `progress` (optional) while the search runs, as Kbx_AsyncCreateQuerySet
 * does. A search that `progress` stops keeps the hits found so far. */
KBX_API KbxStatus KbxX_AsyncSearch(ViewHandle* view, const char* query,
                                   QueryProgressCallback progress, void* user_value);

/* The number of records that the query found. */
KBX_API KbxStatus KbxX_GetHitCount(ViewHandle* view, uint32_t* count);

/* The number of hits up to and including the record at `position`. */
KBX_API KbxStatus KbxX_GetHitNumber(ViewHandle* view, uint32_t position, uint32_t* number);

/* Kbx_EnumQueryMap for the view's query. */
KBX_API KbxStatus KbxX_EnumQueryMap(ViewHandle* view, QueryMapCallback callback, void* user_value);

/* Tags `count` records from `position` on, or untags them when `tag` is 0. */
KBX_API KbxStatus KbxX_Tag(ViewHandle* view, int tag, uint32_t position, uint32_t count);

/* The number of tagged records. */
KBX_API KbxStatus KbxX_GetTagCount(ViewHandle* view, uint32_t* count);

/* Stores 1 when the record at `position` is tagged, else 0. */
KBX_API KbxStatus KbxX_IsRecordTagged(ViewHandle* view, uint32_t position, int* tagged);

/* Chooses what KbxX_ReadRecord delivers; until then it delivers no content. The options are
 * copied. Any query set other than NULL in them stands for the view's own query. */
KBX_API KbxStatus KbxX_Select(ViewHandle* view, const ReadOptions* options);

/* The position of a hit, by a FIND_ mode; the next and the previous are seen from `position`.
 * STATUS_END_OF_DATA when there are no hits; STATUS_FAILED when there is none in that direction. */
KBX_API KbxStatus KbxX_FindRecord(ViewHandle* view, int mode, uint32_t position, uint32_t* found);

/* Kbx_ReadRecord for the record at `position`; STATUS_END_OF_DATA outside the list. */
KBX_API KbxStatus KbxX_ReadRecord(ViewHandle* view, uint32_t position, ContentCallback callback,
                                  void* user_value);

/* The record at a position. */
KBX_API KbxStatus KbxX_GetRecordID(ViewHandle* view, uint32_t position, RecordId* id);

/* Kbx_FindRecordByID in the record list. `comparison` is optional. */
KBX_API KbxStatus KbxX_FindRecordByID(ViewHandle* view, const RecordId* id, uint32_t* position,
                                      int* comparison);

/* Answers nonzero to go on, 0 to stop. */
typedef int (*ParentHeadingCallback)(void* user_value, const ItemId* level, const char* heading);

/* Kbx_EnumRecordParents with each parent's heading text: one line of at most 511 characters. */
KBX_API KbxStatus KbxX_GetRecordParents(VirezuduHandle* infobase, const RecordId* id,
                                        ParentHeadingCallback callback, void* user_value);

/* ================================================================================================
 * Levels, fields, highlighters and styles
 *
 * These families share their verbs. Add makes an item and stores its ID in `id` (optional); Remove
 * and Rename go by name; Read and Write get and replace its formats; Get...ID and Get...Name turn
 * one into the other; Create...Iterator walks the names that match a pattern with * and ?.
 */

/* Two values that a level or paragraph style keeps for the programs that show it. */
typedef struct ParaStyleHeader {
  uint32_t size;
  uint32_t kind; /* stored as one byte */
  uint32_t value;
  uint32_t reserved[3];
} ParaStyleHeader;

/* Levels are the outline: depth 1 is the outermost heading, and the level of ordinary text (ID 0,
 * "Normal Level") is the deepest. A new level goes just above the level named `before`. Only a
 * level without records can be removed. */
KBX_API KbxStatus Kbx_AddLevel(VirezuduHandle* infobase, const char* name, const char* before,
                               const ParaStyleHeader* header, const ParaFormat* paragraph,
                               const CharFormat* character, ItemId* id);
KBX_API KbxStatus Kbx_RemoveLevel(VirezuduHandle* infobase, const char* name);
KBX_API KbxStatus Kbx_RenameLevel(VirezuduHandle* infobase, const char* old_name,
                                  const char* new_name);
KBX_API KbxStatus Kbx_ReadLevel(VirezuduHandle* infobase, const ItemId* id, ParaStyleHeader* header,
                                ParaFormat* paragraph, CharFormat* character);
KBX_API KbxStatus Kbx_WriteLevel(VirezuduHandle* infobase, const ItemId* id,
                                 const ParaStyleHeader* header, const ParaFormat* paragraph,
                                 const CharFormat* character);
KBX_API KbxStatus Kbx_GetLevelID(VirezuduHandle* infobase, const char* name, ItemId* id);
KBX_API KbxStatus Kbx_GetLevelName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_GetLevelDepth(VirezuduHandle* infobase, const ItemId* id, uint32_t* depth);
/* The names come by depth. */
KBX_API KbxStatus Kbx_CreateLevelIterator(VirezuduHandle* infobase, const char* pattern,
                                          IteratorHandle** iterator);

enum {
  FIELD_TYPE_TEXT = 1,
  FIELD_TYPE_INTEGER = 2,
  FIELD_TYPE_NUMBER = 3,
  FIELD_TYPE_DATE = 4,
  FIELD_TYPE_TIME = 5
};

/* How a text field is searched. A field of any other type is always searched by its whole value. */
enum {
  FIELD_INDEX_VALUES = 0x1,  /* by each of its words */
  FIELD_INDEX_OPTION_2 = 0x2 /* by its whole text, as one term */
};

/* A field marks stretches of text that can be searched on their own. `definition` (optional) is
 * the picture by which a value that is not text is read and shown. */
KBX_API KbxStatus Kbx_AddField(VirezuduHandle* infobase, const char* name, uint32_t type,
                               uint32_t index_options, const CharFormat* format,
                               const char* definition, ItemId* id);
KBX_API KbxStatus Kbx_RemoveField(VirezuduHandle* infobase, const char* name);
KBX_API KbxStatus Kbx_RenameField(VirezuduHandle* infobase, const char* old_name,
                                  const char* new_name);
/* Both outputs are optional. */
KBX_API KbxStatus Kbx_ReadField(VirezuduHandle* infobase, const ItemId* id, CharFormat* format,
                                char* definition);
KBX_API KbxStatus Kbx_WriteField(VirezuduHandle* infobase, const ItemId* id,
                                 const CharFormat* format, const char* definition);
KBX_API KbxStatus Kbx_GetFieldID(VirezuduHandle* infobase, const char* name, ItemId* id);
KBX_API KbxStatus Kbx_GetFieldName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_GetFieldType(VirezuduHandle* infobase, const ItemId* id, uint32_t* type);
KBX_API KbxStatus Kbx_GetFieldIndexOptions(VirezuduHandle* infobase, const ItemId* id,
                                           uint32_t* index_options);
KBX_API KbxStatus Kbx_CreateFieldIterator(VirezuduHandle* infobase, const char* pattern,
                                          IteratorHandle** iterator);

/* A highlighter is a reader's mark on text, searched like a text field. */
KBX_API KbxStatus Kbx_AddHighlighter(VirezuduHandle* infobase, const char* name,
                                     const CharFormat* format, ItemId* id);
KBX_API KbxStatus Kbx_RemoveHighlighter(VirezuduHandle* infobase, const char* name);
KBX_API KbxStatus Kbx_RenameHighlighter(VirezuduHandle* infobase, const char* old_name,
                                        const char* new_name);
KBX_API KbxStatus Kbx_ReadHighlighter(VirezuduHandle* infobase, const ItemId* id,
                                      CharFormat* format);
KBX_API KbxStatus Kbx_WriteHighlighter(VirezuduHandle* infobase, const ItemId* id,
                                       const CharFormat* format);
KBX_API KbxStatus Kbx_GetHighlighterID(VirezuduHandle* infobase, const char* name, ItemId* id);
KBX_API KbxStatus Kbx_GetHighlighterName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_CreateHighlighterIterator(VirezuduHandle* infobase, const char* pattern,
                                                IteratorHandle** iterator);

/* A character style is a named format, applied with CONTENT_CHAR_STYLE. */
KBX_API KbxStatus Kbx_AddCharStyle(VirezuduHandle* infobase, const char* name,
                                   const CharFormat* format, ItemId* id);
KBX_API KbxStatus Kbx_RemoveCharStyle(VirezuduHandle* infobase, const char* name);
KBX_API KbxStatus Kbx_RenameCharStyle(VirezuduHandle* infobase, const char* old_name,
                                      const char* new_name);
KBX_API KbxStatus Kbx_ReadCharStyle(VirezuduHandle* infobase, const ItemId* id, CharFormat* format);
KBX_API KbxStatus Kbx_WriteCharStyle(VirezuduHandle* infobase, const ItemId* id,
                                     const CharFormat* format);
KBX_API KbxStatus Kbx_GetCharStyleID(VirezuduHandle* infobase, const char* name, ItemId* id);
KBX_API KbxStatus Kbx_GetCharStyleName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_CreateCharStyleIterator(VirezuduHandle* infobase, const char* pattern,
                                              IteratorHandle** iterator);

/* A link style is the format of a link's text; every link names one. */
KBX_API KbxStatus Kbx_AddLinkStyle(VirezuduHandle* infobase, const char* name,
                                   const CharFormat* format, ItemId* id);
KBX_API KbxStatus Kbx_RemoveLinkStyle(VirezuduHandle* infobase, const char* name);
KBX_API KbxStatus Kbx_RenameLinkStyle(VirezuduHandle* infobase, const char* old_name,
                                      const char* new_name);
KBX_API KbxStatus Kbx_ReadLinkStyle(VirezuduHandle* infobase, const ItemId* id, CharFormat* format);
KBX_API KbxStatus Kbx_WriteLinkStyle(VirezuduHandle* infobase, const ItemId* id,
                                     const CharFormat* format);
KBX_API KbxStatus Kbx_GetLinkStyleID(VirezuduHandle* infobase, const char* name, ItemId* id);
KBX_API KbxStatus Kbx_GetLinkStyleName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_CreateLinkStyleIterator(VirezuduHandle* infobase, const char* pattern,
                                              IteratorHandle** iterator);

/* A paragraph style is a named pair of formats, applied with CONTENT_PARA_STYLE. */
KBX_API KbxStatus Kbx_AddParaStyle(VirezuduHandle* infobase, const char* name,
                                   const ParaStyleHeader* header, const ParaFormat* paragraph,
                                   const CharFormat* character, ItemId* id);
KBX_API KbxStatus Kbx_RemoveParaStyle(VirezuduHandle* infobase, const char* name);
KBX_API KbxStatus Kbx_RenameParaStyle(VirezuduHandle* infobase, const char* old_name,
                                      const char* new_name);
KBX_API KbxStatus Kbx_ReadParaStyle(VirezuduHandle* infobase, const ItemId* id,
                                    ParaStyleHeader* header, ParaFormat* paragraph,
                                    CharFormat* character);
KBX_API KbxStatus Kbx_WriteParaStyle(VirezuduHandle* infobase, const ItemId* id,
                                     const ParaStyleHeader* header, const ParaFormat* paragraph,
                                     const CharFormat* character);
KBX_API KbxStatus Kbx_GetParaStyleID(VirezuduHandle* infobase, const char* name, ItemId* id);
KBX_API KbxStatus Kbx_GetParaStyleName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_CreateParaStyleIterator(VirezuduHandle* infobase, const char* pattern,
                                              IteratorHandle** iterator);

/* ================================================================================================
 * Named objects
 *
 * An object is a run of bytes, such as a picture, with a name that is unique in its class.
 */

/* Creates an object, and its class when that is new (which a shadow refuses), and opens it for
 * writing. Both outputs are optional; without `object` it stays empty. */
KBX_API KbxStatus Kbx_CreateObject(VirezuduHandle* infobase, const char* class_name,
                                   const char* name, ItemId* id, ObjectHandle** object);

/* Opens an object at its first byte. */
KBX_API KbxStatus Kbx_OpenObject(VirezuduHandle* infobase, const ItemId* id, ObjectHandle** object);

/* Reads the next `size` bytes; `size_read` (optional) is less at the object's end. */
KBX_API KbxStatus Kbx_ReadObject(ObjectHandle* object, void* buffer, uint32_t size,
                                 uint32_t* size_read);

/* Writes the next `size` bytes. In an opened object they replace all that has not been read. */
KBX_API KbxStatus Kbx_WriteObject(ObjectHandle* object, const void* data, uint32_t size);

/* Stores what was written. The handle is gone even when that fails. */
KBX_API KbxStatus Kbx_CloseObject(ObjectHandle* object);

/* The stored size of an open object, in bytes. */
KBX_API KbxStatus Kbx_GetObjectSize(ObjectHandle* object, uint32_t* size);

/* Removes an object that is not open. */
KBX_API KbxStatus Kbx_DestroyObject(VirezuduHandle* infobase, const char* class_name,
                                    const char* name);

/* Gives an object another name in its class. */
KBX_API KbxStatus Kbx_RenameObject(VirezuduHandle* infobase, const char* class_name,
                                   const char* old_name, const char* new_name);

/* From class and name to ID, and back. */
KBX_API KbxStatus Kbx_GetObjectID(VirezuduHandle* infobase, const char* class_name,
                                  const char* name, ItemId* id);
KBX_API KbxStatus Kbx_GetObjectName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_GetObjectClass(VirezuduHandle* infobase, const ItemId* id, char* class_name);

/* Walks the names of the objects of a class that exists. */
KBX_API KbxStatus Kbx_CreateObjectIterator(VirezuduHandle* infobase, const char* class_name,
                                           const char* pattern, IteratorHandle** iterator);

/* ================================================================================================
 * VMX items
 *
 * A VMX item is content like a record's that stands outside the outline and the index, with a name
 * that is unique in its kind. The kind "Page Layout" always exists.
 */

/* Creates an item, and its kind when that is new (which a shadow refuses), and opens it for
 * writing. `id` is optional. */
KBX_API KbxStatus Kbx_CreateVmxItem(VirezuduHandle* infobase, const char* kind, const char* name,
                                    ItemId* id, VmxItemHandle** item);

/* Opens an item for writing: what is written replaces its whole content. */
KBX_API KbxStatus Kbx_OpenVmxItem(VirezuduHandle* infobase, const ItemId* id, VmxItemHandle** item);

/* Appends one content message. */
KBX_API KbxStatus Kbx_WriteVmxItem(VmxItemHandle* item, int message, uintptr_t value1,
                                   uintptr_t value2);

/* Stores what was written. The handle is gone even when that fails. */
KBX_API KbxStatus Kbx_CloseVmxItem(VmxItemHandle* item);

/* Delivers all of an item's content. */
KBX_API KbxStatus Kbx_ReadVmxItem(VirezuduHandle* infobase, const ItemId* id,
                                  ContentCallback callback, void* user_value);

/* Removes an item that is not open. */
KBX_API KbxStatus Kbx_DestroyVmxItem(VirezuduHandle* infobase, const char* kind, const char* name);

/* Gives an item another name in its kind. */
KBX_API KbxStatus Kbx_RenameVmxItem(VirezuduHandle* infobase, const char* kind,
                                    const char* old_name, const char* new_name);

/* From kind and name to ID, and back. */
KBX_API KbxStatus Kbx_GetVmxItemID(VirezuduHandle* infobase, const char* kind, const char* name,
                                   ItemId* id);
KBX_API KbxStatus Kbx_GetVmxItemName(VirezuduHandle* infobase, const ItemId* id, char* name);
KBX_API KbxStatus Kbx_GetVmxItemClass(VirezuduHandle* infobase, const ItemId* id, char* kind);

/* Walks the names of the items of a kind, creating the kind when it is new. */
KBX_API KbxStatus Kbx_CreateVmxItemIterator(VirezuduHandle* infobase, const char* kind,
                                            const char* pattern, IteratorHandle** iterator);

/* ================================================================================================
 * Iterators
 *
 * Each move stores a name, or answers STATUS_END_OF_DATA when there is none. `skip` names are
 * passed over first.
 */

/* Walks the names of groups of records. */
KBX_API KbxStatus Kbx_CreateGroupIterator(VirezuduHandle* infobase, const char* pattern,
                                          IteratorHandle** iterator);

/* Walk the index: the terms of all text, of notes, of popups, of one field, of one highlighter. */
KBX_API KbxStatus Kbx_CreateTermIterator(VirezuduHandle* infobase, const char* pattern,
                                         IteratorHandle** iterator);
KBX_API KbxStatus Kbx_CreateNoteTermIterator(VirezuduHandle* infobase, const char* pattern,
                                             IteratorHandle** iterator);
KBX_API KbxStatus Kbx_CreatePopupTermIterator(VirezuduHandle* infobase, const char* pattern,
                                              IteratorHandle** iterator);
KBX_API KbxStatus Kbx_CreateFieldTermIterator(VirezuduHandle* infobase, const char* field,
                                              const char* pattern, IteratorHandle** iterator);
KBX_API KbxStatus Kbx_CreateHighlighterTermIterator(VirezuduHandle* infobase,
                                                    const char* highlighter, const char* pattern,
                                                    IteratorHandle** iterator);

/* Move to the first name, the next, the last, the one before. */
KBX_API KbxStatus Kbx_First(IteratorHandle* iterator, uint32_t skip, char* name);
KBX_API KbxStatus Kbx_Next(IteratorHandle* iterator, uint32_t skip, char* name);
KBX_API KbxStatus Kbx_Last(IteratorHandle* iterator, uint32_t skip, char* name);
KBX_API KbxStatus Kbx_Prev(IteratorHandle* iterator, uint32_t skip, char* name);

/* Moves to the first name at or after `wanted`; among levels, to the first that begins with it. */
KBX_API KbxStatus Kbx_Find(IteratorHandle* iterator, const char* wanted, char* name);

/* Frees an iterator. */
KBX_API void Kbx_DestroyIterator(IteratorHandle* iterator);

/* ================================================================================================
 * Finding infobases
 *
 * Every infobase that is opened is entered in a lookup table with its ID, title and location
 * ("LOCAL:" and its path, in KBX_LOCATION_SIZE bytes).
 */

enum { LOOKUP_LOCAL = 1, LOOKUP_GLOBAL = 2 };

/* The location of an infobase, from the local table or else the global one. */
KBX_API KbxStatus Kbx_LookupUILByID(SessionHandle* session, const ItemId* id, char* location);
KBX_API KbxStatus Kbx_LookupUILByTitle(SessionHandle* session, const char* title, char* location);

/* Read, add and remove an entry of one table. Changes are stored at once. */
KBX_API KbxStatus Kbx_GetLookupEntry(SessionHandle* session, int table, const ItemId* id,
                                     char* title, char* location);
KBX_API KbxStatus Kbx_PutLookupEntry(SessionHandle* session, int table, const ItemId* id,
                                     const char* title, const char* location);
KBX_API KbxStatus Kbx_RemoveLookupEntry(SessionHandle* session, int table, const ItemId* id);

/* Walks the names of a table's entries: their IDs as 32 hexadecimal digits, the last part first.
 * Destroy it yourself: ending the session does not. */
KBX_API KbxStatus Kbx_CreateLookupEntryIterator(SessionHandle* session, int table,
                                                const char* pattern, IteratorHandle** iterator);

#ifdef __cplusplus
}
#endif

#endif /* KBX_H */
