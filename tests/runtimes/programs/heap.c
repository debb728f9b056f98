/* The heap: blocks written and read back, realloc, and a heap that ends before the stack. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  enum { kBlocks = 8 };
  char *blocks[kBlocks];
  for (int i = 0; i < kBlocks; ++i) {
    blocks[i] = malloc(64 + 16 * i);
    if (!blocks[i]) {
      printf("malloc %d failed\n", i);
      return 1;
    }
    memset(blocks[i], 'a' + i, 64 + 16 * i);
  }
  int intact = 1;
  for (int i = 0; i < kBlocks; ++i) {
    for (int j = 0; j < 64 + 16 * i; ++j) intact &= blocks[i][j] == 'a' + i;
  }
  printf("%d blocks written and read back: %s\n", kBlocks, intact ? "intact" : "corrupt");
  for (int i = 0; i < kBlocks; ++i) free(blocks[i]);

  char *grown = malloc(100);
  strcpy(grown, "kept across realloc");
  grown = realloc(grown, 1000);
  printf("realloc: %s\n", grown ? grown : "failed");
  free(grown);

  void *huge = malloc(16 * 1024);
  printf("16 KB, twice the board's SRAM: %s\n", huge ? "given" : "refused");
  free(huge);

  /* Takes all the heap has, in 256-byte blocks: it must end before the stack. */
  size_t total = 0;
  void *chain = NULL;
  for (void *p; (p = malloc(256)) != NULL; total += 256) {
    *(void **)p = chain;
    chain = p;
  }
  printf("the heap gave %s\n", total >= 2048 && total < 8192 ? "2 to 8 KB" : "another amount");
  while (chain) {
    void *next = *(void **)chain;
    free(chain);
    chain = next;
  }
  return 0;
}
