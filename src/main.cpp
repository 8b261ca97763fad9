// The program's entry: until the window exists there is nothing to start.
#include <cstdio>

int main() {
  std::fputs("Le vaurel : la fenêtre de jeu n'existe pas encore, le jeu ne peut pas démarrer.\n", stderr);
  return 1;
}
