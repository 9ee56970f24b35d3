# Models and effects of the battle layer are skeletal armatures.
target_link_libraries(pw_native PUBLIC pw_anim)
