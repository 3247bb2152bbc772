#include "export/front/entry.h"

int main(int argc, char* argv[]) { return qdxbkup::_tmain(argc, argv); }
