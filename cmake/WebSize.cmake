# What the game's own code is compiled with for the web, where every byte is downloaded.
# -Oz: the smallest code. -finline-functions: emcc passes -fno-inline-functions at -Os and -Oz,
# which for clang means inlining nothing but always_inline, so every accessor of the standard
# library stays a call (and, under Asyncify, a function it instruments); this gives inlining
# back, at -Oz's small measure. -flto: the page is linked as one whole, and what it never
# reaches goes before code is made. -fno-rtti: nothing of ours asks a type's name or casts down
# a hierarchy, and the type descriptions of every class with virtual functions and of every
# function a std::function holds would only be downloaded (an exception's type is still
# described, for its catch). The programs run on node are built the same way, so their tests
# run the code the page runs.
target_compile_options(pelvorin_options INTERFACE -Oz -finline-functions -flto -fno-rtti)
