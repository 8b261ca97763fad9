# The program shows its version in its welcome and farewell texts.
target_compile_definitions(vaurel_flow PUBLIC VAUREL_VERSION="${PROJECT_VERSION}")
