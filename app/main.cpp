// qnbe: the desktop client of the xiangqi game. The lobby starts it with the player's place as its command line;
// with the path of a record file it opens that record for review.
#include "app/ClientMain.h"

int main(int argc, char** argv)
{
    return RunClient(argc, argv);
}
