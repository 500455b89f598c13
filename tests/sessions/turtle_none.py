#!/usr/bin/env python3
"""The no-graphics state (KAV_GRAPHICS=none): every turtle procedure exists,
checks its arguments and answers #f, the limits are 0, and valid-xyc? holds
only for 0 0 0. Runs a transcript table under that setting."""
import os, subprocess, sys, tempfile

TABLE = r"""
;; --- no adapter ---
(graphics-avail?)                           ;=> #f
(list (max-x) (max-y) (max-color))          ;=> (0 0 0)
(list (graphics-mode!) (text-mode!) (clear-graphics!))  ;=> (#f #f #f)
(list (where-x) (where-y) (what-color) (what-direction))  ;=> (#f #f #f #f)
(list (draw 10) (move 10) (turn-left 90) (turn-right 90) (turn-to! 0) (set-color! 0))
;=> (#f #f #f #f #f #f)
(list (goto-home!) (goto-center!) (goto-nw!) (goto-sw!) (goto-ne!) (goto-se!))
;=> (#f #f #f #f #f #f)
(list (get-dot 0 0) (draw-to! 0 0) (draw-to 0 0) (move-to! 0 0) (set-dot! 0 0 0))
;=> (#f #f #f #f #f)
(list (valid-xyc? 0 0 0) (valid-xyc? 1 0 0) (valid-xyc? 0 0.4 0) (valid-xyc? 0 0 1))
;=> (#t #f #t #f)
(save-graphics! "none.png")                 ;=> #f
(draw 'a)                                   ;error: draw: Wrong type in arg1 a
(set-dot! 0 0 "k")                          ;error: set-dot!: Wrong type in arg3 (see errobj)
(save-graphics! 'f)                         ;error: save-graphics!: Wrong type in arg1 f
"""

kav = os.path.abspath(sys.argv[1])
runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run_transcript.py")
with tempfile.TemporaryDirectory() as d:
    table = os.path.join(d, "turtle_none.scm")
    with open(table, "w") as f:
        f.write(TABLE)
    env = dict(os.environ, KAV_GRAPHICS="none")
    p = subprocess.run([sys.executable, runner, kav, table], cwd=d, env=env)
    if os.path.exists(os.path.join(d, "none.png")):
        print("FAIL save-graphics! wrote a file without an adapter")
        sys.exit(1)
sys.exit(p.returncode)
