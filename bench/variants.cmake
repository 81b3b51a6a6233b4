# Sweep benchmarks of the variant units: one program per kernel and boundary
# model, each linked (with LTO) from the fixed units, the laminar + SPS
# viscous units and the predictor-corrector step. Built on demand, by the
# target variants_sweep_benchmarks.
add_custom_target(variants_sweep_benchmarks)
set(FM_VARIANT_BENCH_FIXED ${FM_FIXED_UNITS})
list(REMOVE_ITEM FM_VARIANT_BENCH_FIXED FLUXMARE_3D)
foreach(bc 1 2)
  if(bc EQUAL 1)
    set(bc_units self_BC_Monaghan_3D celij_BC_Monaghan_3D MonaghanBC_3D)
  else()
    set(bc_units self_BC_Dalrymple_3D celij_BC_Dalrymple_3D)
  endif()
  foreach(kernel gaussian:1 quadratic:2 cubic:3 wendland5:5)
    string(REPLACE ":" ";" kv ${kernel})
    list(GET kv 0 kname)
    list(GET kv 1 kvalue)
    set(target variants_sweep_bc${bc}_${kname})
    add_executable(${target} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/variants_sweep.cpp)
    add_dependencies(variants_sweep_benchmarks ${target})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_definitions(${target} PRIVATE FM_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                               FM_GEN_EXE="$<TARGET_FILE:FLUXMAREgen_3D>"
                               FM_BENCH_KERNEL=${kvalue} FM_BENCH_BC=${bc})
    target_link_libraries(${target} PRIVATE benchmark::benchmark)
    fm_link_units(${target} LTO ${FM_VARIANT_BENCH_FIXED} ${bc_units}
                  viscosity_laminar+SPS_3D correct_SPS_3D kernel_${kname}_3D
                  step_predictor_corrector_3D)
    add_dependencies(${target} FLUXMAREgen_3D)
  endforeach()
endforeach()
