;; strscan: a text made with string-set!, scanned with string-ref:
;; word counting, character classes and substring comparison.
(define iterations 20)

(define (make-text n)
  (let ((s (make-string n #\space)))
    (do ((i 0 (+ i 1)))
        ((= i n) s)
      (if (not (= (remainder i 7) 6))
          (string-set! s i (integer->char (+ 97 (remainder (* i 5) 26))))))))

(define (count-words s)
  (let loop ((i 0) (in-word #f) (n 0))
    (cond ((= i (string-length s)) n)
          ((char=? (string-ref s i) #\space) (loop (+ i 1) #f n))
          (in-word (loop (+ i 1) #t n))
          (else (loop (+ i 1) #t (+ n 1))))))

(define (count-vowels s)
  (let loop ((i 0) (n 0))
    (if (= i (string-length s))
        n
        (loop (+ i 1)
              (if (memv (string-ref s i) '(#\a #\e #\i #\o #\u)) (+ n 1) n)))))

(define (count-matches s word)
  (let ((w (string-length word)))
    (let loop ((i 0) (n 0))
      (if (> (+ i w) (string-length s))
          n
          (loop (+ i 1)
                (if (string=? (substring s i (+ i w)) word) (+ n 1) n))))))

(define (run)
  (let ((s (make-text 2000)))
    (+ (count-words s) (* 1000 (count-vowels s)) (count-matches s "fkp"))))

(define (repeat n thunk)
  (let loop ((i 1) (r (thunk)))
    (if (< i n) (loop (+ i 1) (thunk)) r)))

(display (repeat iterations run))
(newline)
