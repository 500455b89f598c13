;; Turtle graphics on the off-screen adapter: the state follows from one row
;; to the next, so each group starts from a known place.

;; --- text mode: nothing is drawn or reported ---
(graphics-avail?)                       ;=> #t
(list (max-x) (max-y) (max-color))      ;=> (639 479 15)
(list (where-x) (where-y) (what-direction) (what-color))  ;=> (#f #f #f #f)
(list (draw 10) (move 10) (turn-left 90) (turn-right 1) (turn-to! 45))  ;=> (#f #f #f #f #f)
(list (goto-home!) (goto-center!) (goto-nw!) (goto-sw!) (goto-ne!) (goto-se!))  ;=> (#f #f #f #f #f #f)
(list (set-color! 3) (set-dot! 1 1 1) (get-dot 1 1) (draw-to! 5 5) (draw-to 5 5) (move-to! 5 5))
;=> (#f #f #f #f #f #f)
(clear-graphics!)                       ;=> #f
(valid-xyc? 639 479 15)                 ;=> #t
(text-mode!)                            ;=> #t

;; --- argument errors come before anything else, in any mode ---
(draw 'a)                               ;error: draw: Wrong type in arg1 a
(move "x")                              ;error: move: Wrong type in arg1 (see errobj)
(turn-to! '())                          ;error: turn-to!: Wrong type in arg1 ()
(set-color! #t)                         ;error: set-color!: Wrong type in arg1 #t
(move-to! #\a 1)                        ;error: move-to!: Wrong type in arg1 #\a
(get-dot 1 'y)                          ;error: get-dot: Wrong type in arg2 y
(set-dot! 1 2 'c)                       ;error: set-dot!: Wrong type in arg3 c
(valid-xyc? 1 2 (make-rectangular 1.0 1.0))  ;error: valid-xyc?: Wrong type in arg3 (see errobj)
(draw (make-rectangular 1.0 1.0))       ;error: draw: Wrong type in arg1 (see errobj)
(save-graphics! 5)                      ;error: save-graphics!: Wrong type in arg1 5

;; --- graphics mode starts where text mode left the turtle ---
(graphics-mode!)                        ;=> #t
(list (where-x) (where-y) (what-direction))  ;=> (0 0 0)
(what-color)                            ;=> 15
(get-dot 1 1)                           ;=> 0
(draw-to! 10 'b)                        ;error: draw-to!: Wrong type in arg2 b
(list (where-x) (where-y) (get-dot 5 5))  ;=> (0 0 0)

;; --- draw and move along the heading, held to the screen ---
(turn-to! 0)                            ;=> 0
(draw 10)                               ;=> #t
(list (where-x) (where-y))              ;=> (10 0)
(map (lambda (x) (get-dot x 0)) '(0 5 10 11))  ;=> (15 15 15 0)
(turn-to! 180)                          ;=> 180
(move 10)                               ;=> #t
(list (where-x) (where-y))              ;=> (0 0)
(draw 10)                               ;=> #f
(list (where-x) (where-y) (get-dot 0 0))  ;=> (0 0 15)
(turn-to! 90)                           ;=> 90
(move 479)                              ;=> #t
(list (where-x) (where-y))              ;=> (0 479)
(move 1)                                ;=> #f
(list (where-x) (where-y))              ;=> (0 479)
(begin (goto-center!) (turn-to! 0) (move 1000))  ;=> #f
(list (where-x) (where-y))              ;=> (639 240)
(move -1000)                            ;=> #f
(list (where-x) (where-y))              ;=> (0 240)
(begin (move-to! 100 100) (turn-to! 45) (move 10))  ;=> #t
(list (where-x) (where-y))              ;=> (107 107)
(begin (turn-to! 0) (move 2.5) (where-x))  ;=> 110
(begin (move 2.4) (where-x))            ;=> 112
(begin (goto-center!) (turn-right 90) (move 40) (list (where-x) (where-y)))  ;=> (320 200)
(begin (move 1e9) (list (where-x) (where-y)))  ;=> (320 0)
(begin (goto-center!) (turn-to! 0) (move 65546) (where-x))  ;=> 639

;; --- lines: both ends drawn, the turtle moves only with draw-to! ---
(clear-graphics!)                       ;=> #t
(list (get-dot 5 0) (get-dot 0 0) (where-x))  ;=> (0 0 639)
(begin (move-to! 20 30) (draw-to 24 30))  ;=> #t
(list (where-x) (where-y))              ;=> (20 30)
(map (lambda (x) (get-dot x 30)) '(19 20 22 24 25))  ;=> (0 15 15 15 0)
(draw-to! 20 33)                        ;=> #t
(list (where-x) (where-y))              ;=> (20 33)
(map (lambda (y) (get-dot 20 y)) '(31 32 33 34))  ;=> (15 15 15 0)
(begin (move-to! 7 7) (draw-to 7 7))    ;=> #t
(list (get-dot 6 7) (get-dot 7 7) (get-dot 8 7))  ;=> (0 15 0)
(begin (move-to! 50 50) (draw-to! 54 52))  ;=> #t
(map (lambda (p) (get-dot (car p) (cdr p))) '((50 . 50) (51 . 51) (52 . 51) (53 . 52) (54 . 52) (51 . 50)))
;=> (15 15 15 15 15 0)
(list (draw-to! 640 0) (draw-to 0 480) (move-to! -1 0) (get-dot 0 -1))  ;=> (#f #f #f #f)
(list (where-x) (where-y))              ;=> (54 52)

;; --- single pixels, coordinates rounded halves upward ---
(set-dot! 10.5 3 1)                     ;=> #t
(list (get-dot 10 3) (get-dot 11 3))    ;=> (0 1)
(set-dot! 2.4 2.5 1.6)                  ;=> #t
(get-dot 2 3)                           ;=> 2
(set-dot! 639 479 15)                   ;=> #t
(get-dot 639 479)                       ;=> 15
(list (set-dot! -1 0 1) (set-dot! 640 0 1) (set-dot! 0 480 1) (set-dot! 0 0 16) (set-dot! 0 0 -1))
;=> (#f #f #f #f #f)
(get-dot 0 0)                           ;=> 0
(set-dot! 65546 3 1)                    ;=> #f
(get-dot 10 3)                          ;=> 0
(list (valid-xyc? 0 0 0) (valid-xyc? -0.5 0 0) (valid-xyc? -0.6 0 0) (valid-xyc? 639.4 479 15))
;=> (#t #t #f #t)
(list (valid-xyc? 639.5 0 0) (valid-xyc? 0 0 15.5) (valid-xyc? 65536 0 0) (valid-xyc? 0 -65536 0))
;=> (#f #f #f #f)

;; --- the drawing colour ---
(set-color! 4)                          ;=> #t
(what-color)                            ;=> 4
(set-color! (+ (max-color) 1))          ;=> #f
(set-color! -1)                         ;=> #f
(what-color)                            ;=> 4
(begin (move-to! 0 100) (draw-to 2 100) (get-dot 1 100))  ;=> 4
(set-color! 11.6)                       ;=> #t
(what-color)                            ;=> 12

;; --- headings: remainders of 360 with the sign of the angle ---
(begin (turn-to! 0) (turn-right 90))    ;=> -90
(what-direction)                        ;=> -90
(begin (turn-to! 0) (turn-left 450))    ;=> 90
(turn-to! 720)                          ;=> 0
(turn-to! -720.25)                      ;=> 0
(list (turn-to! 45.4) (turn-to! 45.5) (what-direction))  ;=> (45 46 46)
(begin (turn-to! 45.4) (turn-left 0.2))  ;=> 46
(turn-to! -45.5)                        ;=> -45
(begin (turn-to! 350) (turn-left 20))   ;=> 10
(begin (turn-to! -350) (turn-right 20)) ;=> -10
(begin (turn-to! 0) (turn-right -90))   ;=> 90
(begin (turn-to! 300) (turn-left 300))  ;=> 240
(let ((d (begin (turn-to! 0) (turn-left 1e30)))) (and (>= d 0) (< d 360)))  ;=> #t

;; --- corners count y upward, keep the heading ---
(turn-to! 30)                           ;=> 30
(begin (goto-nw!) (list (where-x) (where-y)))  ;=> (0 479)
(begin (goto-se!) (list (where-x) (where-y)))  ;=> (639 0)
(begin (goto-ne!) (list (where-x) (where-y)))  ;=> (639 479)
(begin (goto-sw!) (list (where-x) (where-y)))  ;=> (0 0)
(begin (goto-center!) (list (where-x) (where-y)))  ;=> (320 240)
(begin (goto-home!) (list (where-x) (where-y) (what-direction)))  ;=> (0 0 30)

;; --- switching modes keeps the turtle and the picture ---
(begin (move-to! 33 44) (set-color! 2) (draw-to 33 44))  ;=> #t
(text-mode!)                            ;=> #t
(list (where-x) (get-dot 33 44) (draw 5))  ;=> (#f #f #f)
(graphics-mode!)                        ;=> #t
(list (where-x) (where-y) (what-direction) (get-dot 33 44) (what-color))  ;=> (33 44 30 2 15)
(graphics-mode!)                        ;=> #t

;; --- saving the picture ---
(save-graphics! "/nonexistent-dir/picture.png")  ;=> #f
(save-graphics! "")                     ;=> #f
(save-graphics! (string #\a (integer->char 0) #\b))  ;=> #f

;; --- help ---
(help-turtlegr)                         ;~ (do ((i 0 (+ i 1))) ((= i 4)) (draw 100) (turn-right 90))
(help-gr)                               ;~ (save-graphics! file)
;; Both answer #t, and agree with the procedures on y and the corners.
(help-turtlegr)
;~ See (help-gr) for pixels and colours.
;.. #t
(help-gr)
;~ See (help-turtlegr) for the turtle.
;.. #t
(help-gr)
;~ x grows to the right from 0, y grows downward from 0 (the top row).
;.. The corner procedures of (help-turtlegr) name the corners with y counted
;.. upward: (goto-nw!) goes to (0, max-y), the bottom-left corner.
(help-turtlegr)
;~ (the top row): heading 0 points right, 90 down.
(help-turtlegr)
;~ bottom row: nw is (0, max-y), the bottom-left
(list (goto-nw!) (where-x) (= (where-y) (max-y)))  ;=> (#t 0 #t)
