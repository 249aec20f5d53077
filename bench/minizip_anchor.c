/* The yardsticks of the printer job benchmark: what any rewrite of a package
 * must at least do, written as plainly as minizip allows.
 *
 *   minizip_anchor rezip IN OUT   every item inflated and deflated again at
 *                                 level 6 (what a program that rewrites each
 *                                 part, changing nothing, pays)
 *   minizip_anchor copy IN OUT    every item's compressed bytes copied as they
 *                                 are (minizip's raw mode): the least any
 *                                 rewrite of the archive costs
 *
 * Exit status 0 on success, 1 with a message on the first failure. */
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <stdio.h>
#include <string.h>

static int fail(const char* what, const char* item) {
  fprintf(stderr, "minizip_anchor: %s%s%s\n", what, item ? ": " : "", item ? item : "");
  return 1;
}

static int rewrite(const char* input, const char* output, int raw) {
  static char buffer[64 * 1024];
  unzFile in = unzOpen64(input);
  if (!in) return fail("cannot open", input);
  zipFile out = zipOpen64(output, APPEND_STATUS_CREATE);
  if (!out) {
    unzClose(in);
    return fail("cannot create", output);
  }
  int status = 0;
  int rc;
  for (rc = unzGoToFirstFile(in); rc == UNZ_OK && status == 0; rc = unzGoToNextFile(in)) {
    char name[1024];
    unz_file_info64 info;
    int method = 0, level = 0, n;
    zip_fileinfo zi;
    memset(&info, 0, sizeof info);
    memset(&zi, 0, sizeof zi);
    if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, NULL, 0, NULL, 0) != UNZ_OK) {
      status = fail("cannot read the directory of", input);
      break;
    }
    if (unzOpenCurrentFile2(in, &method, &level, raw) != UNZ_OK) {
      status = fail("cannot open item", name);
      break;
    }
    if (zipOpenNewFileInZip2_64(out, name, &zi, NULL, 0, NULL, 0, NULL, raw ? method : Z_DEFLATED, raw ? level : 6,
                                raw, info.uncompressed_size >= 0xFFFFFFFFu) != ZIP_OK) {
      unzCloseCurrentFile(in);
      status = fail("cannot add item", name);
      break;
    }
    while ((n = unzReadCurrentFile(in, buffer, sizeof buffer)) > 0) {
      if (zipWriteInFileInZip(out, buffer, (unsigned)n) != ZIP_OK) {
        n = -1;
        break;
      }
    }
    if (n < 0) status = fail("cannot copy item", name);
    if ((raw ? zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc) : zipCloseFileInZip(out)) != ZIP_OK)
      status = fail("cannot finish item", name);
    /* A raw read does not check the item's checksum; a plain one must. */
    if (unzCloseCurrentFile(in) != UNZ_OK && !raw) status = fail("bad checksum in item", name);
  }
  if (status == 0 && rc != UNZ_END_OF_LIST_OF_FILE) status = fail("cannot walk the directory of", input);
  if (zipClose(out, NULL) != ZIP_OK && status == 0) status = fail("cannot finish", output);
  unzClose(in);
  return status;
}

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "rezip") != 0 && strcmp(argv[1], "copy") != 0))
    return fail("usage: minizip_anchor rezip|copy IN OUT", NULL);
  return rewrite(argv[2], argv[3], strcmp(argv[1], "copy") == 0);
}
