/* A C program that knows nothing but kbx.h. Its exit status is the step that failed. */
#include <kbx.h>

int main(int argc, char** argv) {
  static const char TEXT[] = "faith, hope and charity";
  static const ItemId TEXT_LEVEL = {{0}};
  SessionHandle* session;
  VirezuduHandle* infobase;
  RecordHandle* record;
  SetHandle* found;

  if (argc != 2 || Kbx_Initialize() || Kbx_Login("Owner", NULL, &session)) return 1;
  if (Kbx_CreateVirezudu(session, argv[1], "ENU", 0, &infobase)) return 2;
  if (Kbx_CreateRecord(infobase, NULL, &TEXT_LEVEL, NULL, &record) ||
      Kbx_WriteRecord(record, CONTENT_TEXT, (uintptr_t)TEXT, sizeof TEXT - 1) ||
      Kbx_CloseRecord(record) || Kbx_Commit(infobase)) {
    return 3;
  }
  if (Kbx_CreateQuerySet(infobase, "hope faith", &found) || Kbx_GetRecordCount(found) != 1)
    return 4;
  Kbx_Logout(session);
  Kbx_Terminate();
  return 0;
}
